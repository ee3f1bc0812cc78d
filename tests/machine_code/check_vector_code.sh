#!/usr/bin/env bash
# Looks at the machine code of the x86 builds. The pair kernel does its
# arithmetic on the x87 unit and none in SSE; the six-lane kernel in
# legacy-encoded SSE2 packed doubles, with nothing of the x87 unit; the wide
# kernels in packed doubles of their own width; none with fused
# multiply-adds. Nothing else in the programs uses a VEX- or EVEX-encoded
# instruction, which a processor without AVX would fault on. A compiler flag
# or a rewrite gone wrong (the x87 iteration moved to scalar SSE2, which
# would still give the right counts; a kernel built without its set or with
# FMA; a baseline file built with -mavx2; an inline function of a kernel's
# header linked into baseline code) shows here before it shows in a count or
# a speed.
#
#   check_vector_code.sh OBJDUMP CHECK FILE... [-- CHECK FILE...]...
#
# A FILE argument may also be a CMake list of files (separated by ";").
# Checks:
#   pair-kernel FILE...      orv::PairKernel has fmul, fadd, fsubrp, fcomip,
#                            fldcw and fnstcw, and no SSE or AVX arithmetic
#                            or compare of any width
#   six-lane-kernel FILE...  orv::SixLaneKernel has mulpd, addpd, subpd,
#                            cmplepd and movmskpd (the loop turn) and mulsd,
#                            addsd and subsd (the tail); the whole file has
#                            nothing of the x87 unit and no VEX instruction
#   avx2 FILE...             vmulpd, vaddpd and vsubpd on ymm registers, the
#                            integer compare vpcmpgtq and vzeroupper; no zmm
#   avx512 FILE...           vmulpd, vaddpd and vsubpd on zmm registers, the
#                            compare vpcmpgtq into a mask register
#   (all four also: no fused multiply-add; the vector kernels no x87
#   arithmetic)
#   vex-only-in REGEX FILE...  every VEX or EVEX instruction, as the text
#                            "function: instruction" with the function's
#                            demangled name, matches REGEX
#   no-vex FILE...           no VEX or EVEX instruction at all
set -euo pipefail

objdump=$1
shift

# Scalar or packed SSE and AVX arithmetic and compares.
sse_arithmetic='[[:space:]]v?(add|sub|mul|div|sqrt|min|max|cmp|u?comi)[sp][sd][[:space:]]'

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/machine_code_checks.sh"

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
      pair-kernel)
        listing=$(function_body "$file" 'orv::PairKernel\(')
        [ -n "$listing" ] || { fail "$(basename "$file") has no orv::PairKernel"; continue; }
        for op in fmul fadd fsubrp fcomip fldcw fnstcw; do
          require "$file" "$listing" "[[:space:]]$op" "$op in PairKernel"
        done
        refuse "$file" "$listing" "$sse_arithmetic" "SSE arithmetic in PairKernel"
        refuse "$file" "$listing" "$fma_x86" "fused multiply-adds in PairKernel"
        ;;
      six-lane-kernel)
        listing=$(function_body "$file" 'orv::SixLaneKernel\(')
        [ -n "$listing" ] || { fail "$(basename "$file") has no orv::SixLaneKernel"; continue; }
        for op in mulpd addpd subpd cmplepd movmskpd mulsd addsd subsd; do
          require "$file" "$listing" "[[:space:]]$op[[:space:]]" "$op in SixLaneKernel"
        done
        listing=$(disassemble "$file")
        refuse "$file" "$listing" "$x87" "x87 instructions"
        refuse "$file" "$listing" "$fma_x86" "fused multiply-adds"
        sites=$(vex_sites "$file")
        [ -z "$sites" ] || fail "$(basename "$file") has VEX instructions:"$'\n'"$(head -5 <<<"$sites")"
        ;;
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
        refuse "$file" "$listing" "$fma_x86" "fused multiply-adds"
        refuse "$file" "$listing" "$x87" "x87 arithmetic"
        ;;
      vex-only-in)
        sites=$(vex_sites "$file" | grep -Ev -- "$regex" || true)
        [ -z "$sites" ] || fail "$(basename "$file") has VEX/EVEX instructions outside /$regex/:"$'\n'"$(head -5 <<<"$sites")"
        ;;
      no-vex)
        sites=$(vex_sites "$file")
        [ -z "$sites" ] || fail "$(basename "$file") has VEX/EVEX instructions:"$'\n'"$(head -5 <<<"$sites")"
        ;;
      *) fail "unknown check $check" ;;
    esac
  done
  echo "$check: $# file(s) looked at"
}

run_groups "$@"
