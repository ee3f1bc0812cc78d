#!/usr/bin/env bash
# The measured clock's chain as the compiler built it: eight adds of 1 to one
# register a step, nothing else on that register, and the loop's own counter
# apart. Adds merged or folded would make the clock read too high, which a
# plausible range alone may not catch.
# Usage: clock_chain_code.sh OBJDUMP OBJECTS (a CMake list; the one of
# measured_clock.cpp is taken)
set -euo pipefail
objdump=$1
object=
IFS=';' read -ra objects <<<"$2"
for o in "${objects[@]}"; do
  case $o in *measured_clock.cpp.o | *measured_clock.cpp.obj) object=$o ;; esac
done
[ -n "$object" ] || { echo "FAIL: no object of measured_clock.cpp in $2" >&2; exit 1; }
# The chain's function alone, up to its return (read whole first: a reader
# that stops early would end objdump by SIGPIPE).
code=$("$objdump" -d -C --no-show-raw-insn "$object")
chain=$(awk '/<.*AddChain.*>:$/ {on = 1; next} on && /ret/ {on = 0} on' <<<"$code")
[ -n "$chain" ] || { echo "FAIL: no AddChain in $object" >&2; exit 1; }
adds=$(grep -cE 'add +\$0x1,%r[a-z0-9]+$' <<<"$chain" || true)
registers=$(grep -oE 'add +\$0x1,%r[a-z0-9]+$' <<<"$chain" | sed 's/.*,//' | sort -u | wc -l)
if [ "$adds" -ne 8 ] || [ "$registers" -ne 1 ]; then
  echo "FAIL: $adds adds of 1 on $registers registers, not 8 on one:" >&2
  echo "$chain" >&2
  exit 1
fi
echo PASS
