#!/usr/bin/env bash
# Looks at the machine code for fused multiply-adds (machine_code_checks.sh
# names them), which round a*b+c once where every count the kernels make
# comes from a product and a sum each rounded on its own. GCC fuses them by
# default on 64-bit ARM (and across statements), and on x86 wherever FMA is
# enabled: a missing -ffp-contract=off or a kernel built with -mfma shows
# here.
#
#   check_no_fma.sh OBJDUMP FILE...
#
# A FILE argument may also be a CMake list of files (separated by ";"): object
# files, libraries or programs, of either architecture. Each must show
# floating-point multiplies (a file without any proves nothing) and no fused
# multiply-add of either instruction set.
set -euo pipefail

objdump=$1
shift

multiply='[[:space:]](v?mul[ps]d|fmul[a-z]*|fmulx)[[:space:]]'

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/machine_code_checks.sh"

run_check() {
  shift
  (($#)) || fail "no file to look at"
  local file listing
  for file in "$@"; do
    [ -f "$file" ] || { fail "$file does not exist"; continue; }
    listing=$(disassemble "$file")
    require "$file" "$listing" "$multiply" "floating-point multiply to look at"
    refuse "$file" "$listing" "$fma_x86|$fma_arm" "fused multiply-adds"
  done
  echo "no fused multiply-add: $# file(s) looked at"
}

run_groups no-fma "$@"
