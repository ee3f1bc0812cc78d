#!/usr/bin/env bash
# Looks at the machine code of the aarch64 build: the NEON kernel computes in
# AdvSIMD vectors of two doubles and the SVE kernel in scalable vectors with
# predicates, neither with a fused multiply-add (GCC fuses a*b+c by default
# on aarch64, even across statements, unless -ffp-contract=off); and nothing
# outside the SVE kernel uses an SVE instruction, which a processor without
# SVE faults on. A flag gone wrong (a kernel built without -ffp-contract=off
# or without its set, a baseline file built with +sve) shows here.
#
#   check_arm_vector_code.sh OBJDUMP CHECK FILE... [-- CHECK FILE...]...
#
# A FILE argument may also be a CMake list of files (separated by ";").
# Checks:
#   neon FILE...             fmul, fadd and fsub on .2d vectors, the integer
#                            compare cmgt on .2d; no SVE register
#   sve FILE...              fmul, fadd and fsub on z registers, the compare
#                            cmpgt into a predicate, compact
#   (both also: no fused multiply-add of any kind, as machine_code_checks.sh
#   names them)
#   sve-only-in REGEX FILE...  every SVE instruction, as the text "function:
#                            instruction" with the function's demangled name,
#                            matches REGEX
set -euo pipefail

objdump=$1
shift

# An SVE register or predicate operand, or an instruction of SVE's alone
# without one (vector-length counts, predicate set-up).
sve_instruction='([[:space:]]|,)(z[0-9]+\.|p[0-9]+(\.|/|,|$))|[[:space:]](cnt[bhwd]|inc[bhwd]|dec[bhwd]|addvl|addpl|rdvl|ptrue|pfalse|ptest|setffr|while(lo|ls|lt|le|hi|hs|gt|ge))[[:space:]]'

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/machine_code_checks.sh"

# Prints "function: instruction" for every instruction.
instruction_sites() { function_sites "$1" "[a-z]"; }

run_check() {
  local check=$1
  shift
  local regex=
  if [ "$check" = sve-only-in ]; then
    regex=$1
    shift
  fi
  (($#)) || fail "$check: no files given"
  local file listing sites op
  for file in "$@"; do
    [ -f "$file" ] || { fail "$check: $file does not exist"; continue; }
    case $check in
      neon)
        listing=$(disassemble "$file")
        for op in fmul fadd fsub; do
          require "$file" "$listing" "[[:space:]]$op[[:space:]]+v[0-9]+\.2d" "$op on .2d vectors"
        done
        require "$file" "$listing" '[[:space:]]cmgt[[:space:]]+v[0-9]+\.2d' "cmgt on .2d vectors"
        refuse "$file" "$listing" "$sve_instruction" "SVE instructions"
        refuse "$file" "$listing" "$fma_arm" "fused multiply-adds"
        ;;
      sve)
        listing=$(disassemble "$file")
        for op in fmul fadd fsub; do
          require "$file" "$listing" "[[:space:]]$op[[:space:]]+z[0-9]+\.d" "$op on z registers"
        done
        require "$file" "$listing" '[[:space:]]cmpgt[[:space:]]+p[0-9]+\.d' "cmpgt into a predicate"
        require "$file" "$listing" '[[:space:]]compact[[:space:]]+z[0-9]+\.d' "compact"
        refuse "$file" "$listing" "$fma_arm" "fused multiply-adds"
        ;;
      sve-only-in)
        sites=$(instruction_sites "$file" | grep -E -- "$sve_instruction" | grep -Ev -- "$regex" || true)
        [ -z "$sites" ] || fail "$(basename "$file") has SVE instructions outside /$regex/:"$'\n'"$(head -5 <<<"$sites")"
        ;;
      *) fail "unknown check $check" ;;
    esac
  done
  echo "$check: $# file(s) looked at"
}

run_groups "$@"
