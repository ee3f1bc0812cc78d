#!/usr/bin/env bash
# Looks at the machine code of the 32-bit Windows build, so that a compiler
# flag gone wrong shows as a failing test rather than as a crash on a
# processor without SSE2 or as x87 code silently turned into SSE.
#
#   check_instruction_sets.sh OBJDUMP CHECK FILE... [-- CHECK FILE...]...
#
# A FILE argument may also be a CMake list of files (separated by ";").
# Checks:
#   no-sse FILE...               no SSE or SSE2 instruction at all
#   x87 FILE...                  does its floating point on the x87 unit
#   packed-double FILE...        does packed-double (SSE2) arithmetic (in one
#                                of the files at least)
#   sse-only-in REGEX FILE...    SSE instructions occur only in functions whose
#                                demangled name matches REGEX (for a linked program)
set -euo pipefail

objdump=$1
shift

# Any use of an XMM or MMX register, or an SSE instruction that names none.
sse='%xmm|%mm[0-7]|[[:space:]](ldmxcsr|stmxcsr|sfence|lfence|mfence|movnti|clflush|prefetchnta|prefetcht[0-2]|maskmovq|movntq)[[:space:]]'
packed='[[:space:]](add|sub|mul|div|max|min|cmp[a-z]*)pd[[:space:]]'

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/../machine_code/machine_code_checks.sh"

# Prints "function: instruction" for every SSE instruction in the file.
sse_sites() {
  disassemble "$1" | awk -v pattern="$sse" '
    /^[0-9a-f]+ <.*>:$/ { fn = substr($0, index($0, "<") + 1); sub(/>:$/, "", fn); next }
    $0 ~ pattern { sub(/^[[:space:]]*[0-9a-f]+:[[:space:]]*/, ""); print fn ": " $0 }'
}

run_check() {
  local check=$1
  shift
  local regex=
  if [ "$check" = sse-only-in ]; then
    regex=$1
    shift
  fi
  (($#)) || fail "$check: no files given"
  local file sites packed_seen=0
  for file in "$@"; do
    [ -f "$file" ] || { fail "$check: $file does not exist"; continue; }
    case $check in
      no-sse)
        sites=$(sse_sites "$file")
        [ -z "$sites" ] || fail "$(basename "$file") has SSE instructions:"$'\n'"$(head -5 <<<"$sites")"
        ;;
      x87)
        grep -Eq "$x87" <<<"$(disassemble "$file")" || fail "$(basename "$file") has no x87 arithmetic"
        sites=$(sse_sites "$file")
        [ -z "$sites" ] || fail "$(basename "$file") has SSE instructions:"$'\n'"$(head -5 <<<"$sites")"
        ;;
      packed-double)
        grep -Eq "$packed" <<<"$(disassemble "$file")" && packed_seen=1
        ;;
      sse-only-in)
        local all
        all=$(sse_sites "$file")
        [ -n "$all" ] || fail "$(basename "$file") has no SSE instruction at all, not even in /$regex/"
        sites=$(awk -F': ' -v allowed="$regex" '$1 !~ allowed' <<<"$all")
        [ -z "$sites" ] || fail "$(basename "$file") has SSE instructions outside /$regex/:"$'\n'"$(head -5 <<<"$sites")"
        ;;
      *) fail "unknown check $check" ;;
    esac
  done
  if [ "$check" = packed-double ] && ((!packed_seen)); then
    fail "no packed-double arithmetic in $*"
  fi
  echo "$check: $# file(s) looked at"
}

run_groups "$@"
