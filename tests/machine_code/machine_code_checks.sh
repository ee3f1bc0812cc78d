# Sourced by the machine-code checks (check_vector_code.sh,
# check_arm_vector_code.sh, check_no_fma.sh, windows/check_instruction_sets.sh),
# after they set $objdump: the instructions they look for, a count of
# failures, disassembly, the instructions by function (x86's VEX and EVEX
# ones among them), the checks that a listing has or lacks a pattern, and the
# walk over the command line's groups "CHECK FILE... [-- CHECK FILE...]...".

# Fused multiply-adds, which round a*b+c once where every count the kernels
# make comes from a product and a sum each rounded on its own:
#   x86:     vfmadd..., vfmsub..., vfnmadd..., vfnmsub..., vfmaddsub...,
#            vfmsubadd... (FMA3 and FMA4, every width)
#   aarch64: fmadd, fmsub, fnmadd, fnmsub (scalar); fmla, fmls, fnmla, fnmls
#            (NEON and SVE); fmad, fmsb, fnmad, fnmsb (SVE); fmlal, fmlsl,
#            bfmla... (the widening forms)
fma_x86='[[:space:]]v?fn?m(add|sub)(sub|add)?[0-9]*[ps][sd][[:space:]]'
fma_arm='[[:space:]](fn?m(add|sub)|fn?ml[as]|fn?mad|fn?msb|fml[as]l2?|bfml[as][a-z]*)[[:space:]]'
# The x87 unit's arithmetic, loads, stores, exchanges and compares (fadd,
# fsubrp, fmulp, fdivr, fld, fldl, fldcw, fstp, fxch, fcomip, fucomi, fild,
# fistp, ...).
x87='[[:space:]]f(add|sub|mul|div|ld|st|xch|u?comi?|ild|ist)[a-z0-9]*[[:space:]]'

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

disassemble() { "$objdump" -d -C --no-show-raw-insn "$1"; }

# Prints "function: instruction" for every instruction of FILE whose
# mnemonic matches FIRST (an awk regular expression: its first letters).
function_sites() {  # function_sites FILE FIRST
  disassemble "$1" | awk -v first="$2" '
    /^[0-9a-f]+ <.*>:$/ { fn = substr($0, index($0, "<") + 1); sub(/>:$/, "", fn); next }
    $0 ~ ("^[[:space:]]*[0-9a-f]+:[[:space:]]+" first) { sub(/^[[:space:]]*[0-9a-f]+:[[:space:]]*/, ""); print fn ": " $0 }'
}

# Prints "function: instruction" for every x86 VEX or EVEX instruction of
# FILE (their mnemonics alone begin with v among what compilers emit).
vex_sites() { function_sites "$1" "v[a-z]"; }

# Prints the instruction lines of the functions of FILE whose demangled name
# starts with NAME (an extended regular expression).
function_body() {  # function_body FILE NAME
  disassemble "$1" | awk -v name="^($2)" '
    /^[0-9a-f]+ <.*>:$/ { fn = substr($0, index($0, "<") + 1); sub(/>:$/, "", fn); on = fn ~ name; next }
    on && /^[[:space:]]*[0-9a-f]+:/'
}

require() {  # require FILE LISTING REGEX WHAT
  grep -Eq "$3" <<<"$2" || fail "$(basename "$1") has no $4"
}
refuse() {  # refuse FILE LISTING REGEX WHAT
  local found
  found=$(grep -Em3 "$3" <<<"$2" || true)
  [ -z "$found" ] || fail "$(basename "$1") has $4:"$'\n'"$found"
}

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
