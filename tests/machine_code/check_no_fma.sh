#!/usr/bin/env bash
# Looks at the machine code for fused multiply-adds, which round a*b+c once
# where every count of the benchmark is defined by a product and a sum each
# rounded on its own. GCC fuses them by default on 64-bit ARM (and across
# statements), and on x86 wherever FMA is enabled: a missing
# -ffp-contract=off or a kernel built with -mfma shows here.
#
#   check_no_fma.sh OBJDUMP FILE...
#
# A FILE argument may also be a CMake list of files (separated by ";"): object
# files, libraries or programs, of either architecture. Each must show
# floating-point multiplies (a file without any proves nothing) and no
# fused multiply-add of either instruction set:
#   x86:     vfmadd..., vfmsub..., vfnmadd..., vfnmsub..., vfmaddsub..., vfmsubadd...
#            (FMA3 and FMA4, every width)
#   aarch64: fmadd, fmsub, fnmadd, fnmsub (scalar); fmla, fmls, fnmla, fnmls
#            (NEON and SVE); fmad, fmsb, fnmad, fnmsb (SVE); fmlal, fmlsl,
#            bfmla... (the widening forms)
set -euo pipefail

objdump=$1
shift

fma_x86='[[:space:]]v?fn?m(add|sub)(sub|add)?[0-9]*[ps][sd][[:space:]]'
fma_arm='[[:space:]](fn?m(add|sub)|fn?ml[as]|fn?mad|fn?msb|fml[as]l2?|bfml[as][a-z]*)[[:space:]]'
multiply='[[:space:]](v?mul[ps]d|fmul[a-z]*|fmulx)[[:space:]]'

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/machine_code_checks.sh"

files=()
for a in "$@"; do
  IFS=';' read -ra parts <<<"$a"
  files+=("${parts[@]}")
done
((${#files[@]})) || { echo "no file to look at" >&2; exit 1; }

for file in "${files[@]}"; do
  listing=$(disassemble "$file")
  grep -Eq "$multiply" <<<"$listing" || fail "$(basename "$file") has no floating-point multiply to look at"
  found=$(grep -E "$fma_x86|$fma_arm" <<<"$listing" | head -n 3 || true)
  [ -z "$found" ] || fail "$(basename "$file") has fused multiply-adds:"$'\n'"$found"
done
((failures == 0)) || exit 1
echo "PASS: ${#files[@]} files, no fused multiply-add"
