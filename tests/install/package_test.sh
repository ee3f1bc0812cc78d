#!/usr/bin/env bash
# The Debian packages as a user gets them: cpack makes them from the build
# tree (into a temporary directory), and the test checks
# - their control fields: the name, the project's version, the dependencies
#   (dpkg-shlibdeps'), the base package free of MPI, orvmark-mpi depending on
#   it and on Open MPI;
# - their contents: every program, the README, docs/, the license as
#   Debian's copyright file, the changelog, every man page and the bash
#   completion, orvmark-mpi's in its own package and only there;
# - lintian's verdict: no error and no warning;
# - the package extracted: its programs' --version, each man page rendered by
#   man and groff with no warning and naming every option of its program's
#   help, its completion sourced in bash (complete -p) completing commands,
#   options, kernels, files and durations;
# - that `cmake --install --prefix` makes the same files as the packages hold.
#
#   package_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR VERSION PROGRAM...
# PROGRAM...: the programs of the base package (orvmark-mpi is added where the
# tree built it).
cmake=$1 cpack=$2 build=$3 source=$4 version=$5
shift 5
programs=("$@")
source "$(dirname "$0")/packages.sh"

mpi=
[ -x "$build/apps/orvmark-mpi" ] && mpi=yes
architecture=$(dpkg --print-architecture)
make_packages "$cpack" "$build" DEB
base=$work/packages/orvmark_${version}_$architecture.deb
mpideb=$work/packages/orvmark-mpi_${version}_$architecture.deb
[ -f "$base" ] || { ls "$work/packages"; fail "no $(basename "$base")"; exit 1; }
debs=("$base")
if [ -n "$mpi" ]; then
  [ -f "$mpideb" ] || fail "orvmark-mpi was built, but there is no $(basename "$mpideb")"
  debs+=("$mpideb")
else
  [ ! -e "$mpideb" ] || fail "orvmark-mpi was not built, but $(basename "$mpideb") was made"
fi

# The control fields.
field() { dpkg-deb --field "$1" "$2"; }
for deb in "${debs[@]}"; do
  name=$(basename "$deb" | sed 's/_.*//')
  [ "$(field "$deb" Package)" = "$name" ] || fail "$deb: Package is $(field "$deb" Package)"
  [ "$(field "$deb" Version)" = "$version" ] || fail "$deb: Version is $(field "$deb" Version), not $version"
  [ "$(field "$deb" Architecture)" = "$architecture" ] || fail "$deb: Architecture $(field "$deb" Architecture)"
  [[ $(field "$deb" Depends) == *"libc6 (>="* ]] || fail "$deb: no libc6 among its dependencies: $(field "$deb" Depends)"
done
[[ $(field "$base" Depends) != *mpi* ]] || fail "the base package depends on MPI: $(field "$base" Depends)"
if [ -n "$mpi" ]; then
  depends=$(field "$mpideb" Depends)
  [[ $depends == *"orvmark (= $version)"* ]] || fail "orvmark-mpi does not depend on orvmark $version: $depends"
  [[ $depends == *libopenmpi* ]] || fail "orvmark-mpi does not depend on Open MPI's library: $depends"
fi

# The contents, as paths without the leading ./ (directories left out).
contents() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort; }
contents "$base" >"$work/base.list"
: >"$work/mpi.list"
[ -z "$mpi" ] || contents "$mpideb" >"$work/mpi.list"
expect() {  # LIST PATH...
  local list=$1 path
  shift
  for path in "$@"; do grep -qxF "$path" "$work/$list.list" || fail "$list package: no $path"; done
}
pages=(orvmark orvmark-run orvmark-info orvmark-stress orvmark-scaling orvmark-compare orvmark-render)
[[ " ${programs[*]} " != *" orvmark-fpu "* ]] || pages+=(orvmark-fpu orvmark-sse2)
expect base "${programs[@]/#/usr/bin/}" usr/share/doc/orvmark/README.md usr/share/doc/orvmark/copyright \
  usr/share/doc/orvmark/changelog.gz usr/share/bash-completion/completions/orvmark
for page in "${pages[@]}"; do expect base "usr/share/man/man1/$page.1.gz"; done
for file in $(cd "$source" && find docs -type f \( -name '*.md' -o -name '*.png' \)); do
  expect base "usr/share/doc/orvmark/$file"
done
if [ -n "$mpi" ]; then
  expect mpi usr/bin/orvmark-mpi usr/share/man/man1/orvmark-mpi.1.gz usr/share/bash-completion/completions/orvmark-mpi \
    usr/share/doc/orvmark-mpi/copyright usr/share/doc/orvmark-mpi/changelog.gz
fi
if grep 'orvmark-mpi' "$work/base.list"; then fail "the base package holds orvmark-mpi's files (above)"; fi
if grep -v 'orvmark-mpi' "$work/mpi.list"; then fail "the orvmark-mpi package holds files not its own (above)"; fi
# The license's terms in the copyright file, word for word, and its copyright line.
terms() { tr -s ' \n' '\n\n' | grep -v '^\.\?$'; }
diff <(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | terms) \
     <(dpkg-deb --fsys-tarfile "$base" | tar -xO ./usr/share/doc/orvmark/copyright |
       sed -n '/^ Permission is hereby granted/,$p' | terms) >/dev/null ||
  fail "the copyright file's terms are not LICENSE's"
dpkg-deb --fsys-tarfile "$base" | tar -xO ./usr/share/doc/orvmark/copyright |
  grep -qx 'Copyright: 2026-2027 the orvmark authors' || fail "the copyright file has not LICENSE's copyright line"

# lintian: no error, no warning (its informational tags are not asked for).
if ! told=$(lintian --fail-on error,warning "${debs[@]}" 2>&1); then
  grep -v '^running with root privileges' <<<"$told" || true
  fail "lintian found errors or warnings (above)"
fi

# The packages extracted, as a user's machine would hold them.
root=$work/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
for program in orvmark orvmark-render ${mpi:+orvmark-mpi}; do
  printed=$(timeout 60 "$root/usr/bin/$program" --version 2>&1) || true
  [ "$printed" = "$program $version" ] || fail "the packaged $program --version printed '$printed'"
done

# Each man page: rendered without a warning, its header and footer of this
# version, and, for a page made from a program's help, every option of that
# help shown as an option of the page.
help_of() {  # PAGE: the help the page is made of
  case $1 in
    orvmark) "$root/usr/bin/orvmark" --help ;;
    orvmark-mpi) for command in "" run stress; do "$root/usr/bin/orvmark-mpi" $command --help; done ;;
    orvmark-render) "$root/usr/bin/orvmark-render" --help ;;
    orvmark-*) "$root/usr/bin/orvmark" "${1#orvmark-}" --help ;;
  esac
}
[ -z "$mpi" ] || pages+=(orvmark-mpi)
for page in "${pages[@]}"; do
  file=$root/usr/share/man/man1/$page.1.gz
  warnings=$(MANWIDTH=80 man -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $page.1.gz: $warnings"
  warnings=$(zcat "$file" | groff -ww -z -man 2>&1)
  [ -z "$warnings" ] || fail "groff -ww on $page.1.gz: $warnings"
  rendered=$(MANWIDTH=80 man -l "$file" 2>/dev/null)
  title=$(tr 'a-z' 'A-Z' <<<"${page/orvmark-sse2/orvmark-fpu}")
  [[ $(head -1 <<<"$rendered") == "$title(1)"*"$title(1)" ]] || fail "$page.1.gz begins '$(head -1 <<<"$rendered")'"
  [[ $(tail -1 <<<"$rendered") == *" $version "* ]] || fail "$page.1.gz's footer has not the version $version"
  [[ $page == orvmark-fpu || $page == orvmark-sse2 ]] && continue
  for option in $(help_of "$page" | sed -n 's/^  \(-h,\)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p' | sort -u); do
    grep -qE -- "^       (-h,)?$option( |$)" <<<"$rendered" || fail "$page.1.gz does not show $option"
  done
done
MANWIDTH=80 man -l "$root/usr/share/man/man1/orvmark-sse2.1.gz" 2>/dev/null | grep -q 'orvmark-sse2' ||
  fail "orvmark-sse2.1.gz does not tell of orvmark-sse2"

# The completion, sourced from the package into a bash with bash-completion,
# its function found through complete -p and called as bash calls it on Tab.
mkdir "$work/files" && touch "$work/files/old.json" "$work/files/chart.png" "$work/files/notes.txt"
completions() {  # PROGRAM WORD...: what Tab offers after the words, the last the one completed
  (cd "$work/files" && PATH=$root/usr/bin:$PATH bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1/usr/share/bash-completion/completions/$2"
    shift
    function=$(complete -p "$1" | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' - "$root" "$@")
}
offers() {  # EXPECTED PROGRAM WORD...: Tab offers EXPECTED (words, sorted, blank-separated)
  local expected=$1 got
  shift
  got=$(completions "$@" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "Tab after '$*' offers '$got', not '$expected'"
}
kernels=$("$root/usr/bin/orvmark" --list-kernels | sort | tr '\n' ' ' | sed 's/ $//')
[[ " $kernels " == *" auto "*" portable "* ]] || fail "--list-kernels gives '$kernels'"
offers "--kernel" orvmark --ker
offers "$kernels" orvmark --kernel ""
offers "$kernels" orvmark stress --threads 2 --kernel ""
offers "compare info run scaling stress" orvmark ""
offers "scaling stress" orvmark s
offers "--duration" orvmark stress --du
offers "--threads" orvmark --json run --thr
offers "10m 1h 1h30m 2h 30s" orvmark stress --duration ""
offers "chart.png" orvmark scaling --chart ""
offers "chart.png notes.txt old.json" orvmark --json ""
offers "old.json" orvmark compare ""
if [ -n "$mpi" ]; then
  offers "run stress" orvmark-mpi ""
  offers "--threads --timeout" orvmark-mpi run --t
  offers "$kernels" orvmark-mpi stress --kernel ""
fi

# cmake --install into a prefix: the same files as the packages together,
# each but the programs (stripped in the packages) byte for byte the same.
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$work/installed.list"
sort "$work/base.list" "$work/mpi.list" | sed 's|^usr/||' >"$work/packaged.list"
diff "$work/installed.list" "$work/packaged.list" || fail "cmake --install (<) and the packages (>) differ"
while read -r path; do
  [[ $path == bin/* ]] && continue
  cmp -s "$prefix/$path" "$root/usr/$path" || fail "$path differs between the install and the package"
done <"$work/installed.list"

verdict
