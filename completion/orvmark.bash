# bash completion for orvmark and orvmark-mpi: their commands, each command's
# options, the kernels, file names where an option writes a file, and
# examples of a duration.
#
# The commands and options are read from the program's own --help, the
# kernels from its hidden --list-kernels: "auto" and the kernels built in
# that this processor runs (those it cannot run would be refused here), so a
# command, option or kernel added to the program is completed without a
# change here. What a program answers is kept for the rest of the shell's
# session (orvmark-mpi starts MPI before it answers, which takes a moment).
#
# Installed as bash-completion's completions/orvmark and
# completions/orvmark-mpi, and loaded when either is first completed.

declare -gA _orvmark_answers

# _orvmark_words PROGRAM commands | options [COMMAND] | kernels: the words,
# one a line.
_orvmark_words() {
  local key="$*" text
  if [[ -z ${_orvmark_answers[$key]+set} ]]; then
    case $2 in
      commands)
        text=$("$1" --help 2>/dev/null | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p') ;;
      options)
        text=$("$1" ${3:+"$3"} --help 2>/dev/null | sed -n 's/^  \(-[a-zA-Z],\)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p') ;;
      kernels)
        text=$("$1" --list-kernels 2>/dev/null) ;;
    esac
    _orvmark_answers[$key]=$text
  fi
  printf '%s\n' "${_orvmark_answers[$key]}"
}

_orvmark() {
  local cur prev words cword
  _init_completion || return
  local program=${words[0]} command= i

  # The command named before the word completed: the first word that is one
  # of the program's commands and no option's value (every option but
  # --help and --version takes one).
  local commands
  commands=$(_orvmark_words "$program" commands)
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --help | --version | -h) ;;
      --*=*) ;;
      -*) ((i++)) ;;
      *)
        if grep -qxF -- "${words[i]}" <<<"$commands"; then
          command=${words[i]}
          break
        fi ;;
    esac
  done

  # The value of the option before.
  case $prev in
    --kernel)
      COMPREPLY=($(compgen -W "$(_orvmark_words "$program" kernels)" -- "$cur"))
      return ;;
    --json | --csv | --markdown)
      _filedir
      return ;;
    --chart)
      _filedir '@(png|svg)'
      return ;;
    --duration)
      COMPREPLY=($(compgen -W "30s 10m 1h 2h 1h30m" -- "$cur"))
      return ;;
    --min-time)
      COMPREPLY=($(compgen -W "1s 10s 30s 2m" -- "$cur"))
      return ;;
    --timeout)
      COMPREPLY=($(compgen -W "30s 10m 1h" -- "$cur"))
      return ;;
    --threads | --runs | --passes | --warmup)
      # A number: nothing to offer.
      return ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_orvmark_words "$program" options "$command")" -- "$cur"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
  elif [[ $command == compare ]]; then
    # The results to compare.
    _filedir json
  fi
} &&
  complete -F _orvmark orvmark orvmark-mpi
