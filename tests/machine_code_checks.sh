# Sourced by the machine-code checks (check_vector_code.sh,
# windows/check_instruction_sets.sh), after they set $objdump: a count of
# failures, disassembly, and the walk over the command line's groups
# "CHECK FILE... [-- CHECK FILE...]...".

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

disassemble() { "$objdump" -d -C --no-show-raw-insn "$1"; }

# Calls run_check with each group's words, a word that is a CMake list
# (a;b;c) split into its files; then exits 1 if anything failed, or says PASS.
run_groups() {
  local args=() a parts
  for a in "$@" --; do
    if [ "$a" = -- ]; then
      ((${#args[@]})) && run_check "${args[@]}"
      args=()
    else
      IFS=';' read -ra parts <<<"$a"
      args+=("${parts[@]}")
    fi
  done
  ((failures == 0)) || exit 1
  echo PASS
}
