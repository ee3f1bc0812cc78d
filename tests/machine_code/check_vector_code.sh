#!/usr/bin/env bash
# Looks at the machine code of the x86-64 build: the wide kernels compute in
# packed doubles of their own width without fused multiply-adds, and nothing
# else in the programs uses a VEX- or EVEX-encoded instruction, which a
# processor without AVX would fault on. A compiler flag gone wrong (a kernel
# built without its set or with FMA, a baseline file built with -mavx2, an
# inline function of a kernel's header linked into baseline code) shows here.
#
#   check_vector_code.sh OBJDUMP CHECK FILE... [-- CHECK FILE...]...
#
# A FILE argument may also be a CMake list of files (separated by ";").
# Checks:
#   avx2 FILE...             vmulpd, vaddpd and vsubpd on ymm registers, the
#                            integer compare vpcmpgtq and vzeroupper; no zmm
#   avx512 FILE...           vmulpd, vaddpd and vsubpd on zmm registers, the
#                            compare vpcmpgtq into a mask register
#   (both also: no fused multiply-add, no x87 arithmetic)
#   vex-only-in REGEX FILE...  every VEX or EVEX instruction, as the text
#                            "function: instruction" with the function's
#                            demangled name, matches REGEX
set -euo pipefail

objdump=$1
shift

fma='[[:space:]]v?fn?m(add|sub)(sub|add)?[0-9]*[ps][sd][[:space:]]'
x87='[[:space:]]f(add|sub|subr|mul|div|divr|ld|st|stp|xch|com|ucom|ucomi|comi|ild|istp?)[lsp]?[[:space:]]'

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/machine_code_checks.sh"

# Prints "function: instruction" for every VEX or EVEX instruction (their
# mnemonics alone begin with v among what compilers emit).
vex_sites() { function_sites "$1" "v[a-z]"; }

run_check() {
  local check=$1
  shift
  local regex=
  if [ "$check" = vex-only-in ]; then
    regex=$1
    shift
  fi
  (($#)) || fail "$check: no files given"
  local file listing sites
  for file in "$@"; do
    [ -f "$file" ] || { fail "$check: $file does not exist"; continue; }
    case $check in
      avx2 | avx512)
        listing=$(disassemble "$file")
        local reg=ymm
        [ "$check" = avx512 ] && reg=zmm
        for op in vmulpd vaddpd vsubpd; do
          require "$file" "$listing" "[[:space:]]$op[[:space:]].*%$reg" "$op on $reg"
        done
        if [ "$check" = avx2 ]; then
          require "$file" "$listing" '[[:space:]]vpcmpgtq[[:space:]].*%ymm' "vpcmpgtq on ymm"
          require "$file" "$listing" '[[:space:]]vzeroupper' "vzeroupper"
          refuse "$file" "$listing" '%zmm' "zmm registers"
        else
          require "$file" "$listing" '[[:space:]]vpcmp(gt|nle)q[[:space:]].*%k[0-7]' "signed 64-bit compare (vpcmpgtq) into a mask register"
        fi
        refuse "$file" "$listing" "$fma" "fused multiply-adds"
        refuse "$file" "$listing" "$x87" "x87 arithmetic"
        ;;
      vex-only-in)
        sites=$(vex_sites "$file" | grep -Ev -- "$regex" || true)
        [ -z "$sites" ] || fail "$(basename "$file") has VEX/EVEX instructions outside /$regex/:"$'\n'"$(head -5 <<<"$sites")"
        ;;
      *) fail "unknown check $check" ;;
    esac
  done
  echo "$check: $# file(s) looked at"
}

run_groups "$@"
