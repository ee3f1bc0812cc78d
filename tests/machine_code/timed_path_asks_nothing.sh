#!/usr/bin/env bash
# Checks that nothing a program runs between its start and end ticks asks
# the processor what it can do: CPUID and XGETBV trap to the hypervisor on a
# virtual machine, and a worker that asked would ask 1,280 times a run.
# A program with no processor test (orvmark-fpu) is checked with "never":
# then no function of the linked program may contain either instruction.
#
# From the disassembly of the linked program: the functions reachable by
# direct calls and jumps from the timed schedule, the scene run, the worker
# bodies and the thread entry must contain neither instruction. Calls through
# pointers (the worker body handed to the threads) are covered by taking the
# bodies as roots too. As a check of the check, the walk must reach the
# kernel, and, unless "never" is given, the program must contain CPUID
# somewhere (its one-time test).
#
#   timed_path_asks_nothing.sh OBJDUMP KERNEL_FUNCTION PROGRAM [once|never]
set -euo pipefail
objdump=$1
kernel=$2
program=$3
asks=${4:-once}
case $asks in
  once | never) ;;
  *) echo "unknown expectation $asks (once or never)" >&2; exit 2 ;;
esac

"$objdump" -d --no-show-raw-insn -C "$program" | awk -v kernel="$kernel" -v asks="$asks" -v program="$(basename "$program")" '
  # A function starts with "ADDRESS <NAME>:".
  /^[0-9a-f]+ <.*>:$/ {
    name = $0
    sub(/^[0-9a-f]+ </, "", name)
    sub(/>:$/, "", name)
    current = name
    seen[current] = 1
    next
  }
  current == "" { next }
  # Direct calls and jumps to the start of another function.
  /\t(call|jmp)[lq]? +[0-9a-f]+ <[^+>]*>$/ {
    target = $0
    sub(/^.*</, "", target)
    sub(/>$/, "", target)
    if (target != current) calls[current] = calls[current] "\n" target
  }
  /\t(cpuid|xgetbv)( |$)/ { asks_in[current] = 1; anywhere = 1 }
  END {
    n = 0
    for (f in seen) {
      if (f ~ /TimedSchedule|RunScene|RowWorker|RenderRows|ThreadEntry|Trampoline|WorkerThreadStart/) {
        queue[n++] = f
        reached[f] = 1
      }
    }
    if (n == 0) { print "FAIL: " program ": no timed-path function found"; exit 1 }
    for (i = 0; i < n; i++) {
      m = split(calls[queue[i]], targets, "\n")
      for (j = 1; j <= m; j++) {
        t = targets[j]
        if (t != "" && !(t in reached)) { reached[t] = 1; queue[n++] = t }
      }
    }
    status = 0
    found = 0
    for (f in reached) {
      if (index(f, kernel) > 0) found = 1
      if (f in asks_in) { print "FAIL: " program ": " f " runs CPUID or XGETBV inside the timed run"; status = 1 }
    }
    if (!found) { print "FAIL: " program ": the walk from the timed run never reached " kernel; status = 1 }
    if (asks == "never") {
      for (f in asks_in) { print "FAIL: " program ": " f " runs CPUID or XGETBV; this program asks the processor nothing"; status = 1 }
    } else if (!anywhere) {
      print "FAIL: " program ": no CPUID anywhere; the check would see nothing"; status = 1
    }
    if (status == 0 && asks == "never") print program ": " n " functions on the timed path, and no function anywhere asks the processor"
    else if (status == 0) print program ": " n " functions on the timed path, none asks the processor"
    exit status
  }'
