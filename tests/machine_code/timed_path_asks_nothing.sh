#!/usr/bin/env bash
# Checks that nothing a program runs between its start and end ticks asks
# the processor what it can do: CPUID and XGETBV trap to the hypervisor on a
# virtual machine, and a worker that asked would ask 1,280 times a run.
# A program with no processor test (orvmark-fpu) is checked with "never":
# then no function of the linked program may contain either instruction.
# orvmark-sse2, whose one test is the SSE2 flag, is checked with "sse2-flag":
# CPUID only in orv::Cpuid, called by orv::HasSse2 alone, once, with leaf 1;
# XGETBV nowhere.
#
# From the disassembly of the linked program: the functions reachable by
# direct calls and jumps from the timed schedule, the scene run, the worker
# bodies and the thread entry must contain neither instruction. Calls through
# pointers (the worker body handed to the threads) are covered by taking the
# bodies as roots too. As a check of the check, the walk must reach the
# kernel, and, unless "never" is given, the program must contain CPUID
# somewhere (its one-time test).
#
#   timed_path_asks_nothing.sh OBJDUMP KERNEL_FUNCTION PROGRAM [once|never|sse2-flag]
set -euo pipefail
objdump=$1
kernel=$2
program=$3
asks=${4:-once}
case $asks in
  once | never | sse2-flag) ;;
  *) echo "unknown expectation $asks (once, never or sse2-flag)" >&2; exit 2 ;;
esac

"$objdump" -d --no-show-raw-insn -C "$program" | awk -v kernel="$kernel" -v asks="$asks" -v program="$(basename "$program")" '
  # Where the leaf, the first argument of Cpuid, goes: edi on x86-64; on 32-bit
  # x86 the second stack word, after the address the answer is returned to.
  / file format / { leaf_slot = ($0 ~ /x86-64/) ? "%edi" : "0x4(%esp)"; next }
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
    if (target ~ /^orv::Cpuid\(/ && $0 ~ /\tcall/) {
      cpuid_callers[current]++
      if (leaf_set[current] != "") cpuid_leaf_one[current]++
    }
  }
  # The last write of that slot before a call: leaf 1 or something else. A
  # push moves the stack slots: what was written before no longer counts.
  /\tpush[lq]? / { leaf_set[current] = "" }
  index($0, "," leaf_slot) > 0 && substr($0, length($0) - length(leaf_slot)) == "," leaf_slot {
    leaf_set[current] = ($0 ~ /\tmov[lq]? +\$0x1,/) ? NR : ""
  }
  /\t(cpuid|xgetbv)( |$)/ {
    asks_in[current] = 1; anywhere = 1
    if ($0 ~ /\txgetbv/) xgetbv_in[current] = 1
    else cpuid_in[current] = 1
  }
  /\tcall/ { leaf_set[current] = "" }
  END {
    n = 0
    for (f in seen) {
      if (f ~ /TimedSchedule|RunScene|RowWorker|RenderRows|RenderPieces|ThreadEntry|Trampoline|WorkerThreadStart/) {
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
    if (asks == "sse2-flag") {
      for (f in xgetbv_in) { print "FAIL: " program ": " f " runs XGETBV; this program asks only for the SSE2 flag"; status = 1 }
      for (f in cpuid_in) {
        if (f !~ /^orv::Cpuid\(/) { print "FAIL: " program ": " f " runs CPUID; only orv::Cpuid may, for HasSse2"; status = 1 }
      }
      for (f in cpuid_callers) {
        if (f !~ /^orv::HasSse2\(/) { print "FAIL: " program ": " f " asks CPUID; this program asks only for the SSE2 flag"; status = 1 }
        else if (cpuid_callers[f] != 1 || cpuid_leaf_one[f] != 1) {
          print "FAIL: " program ": " f " asks CPUID " cpuid_callers[f] " time(s), " cpuid_leaf_one[f] + 0 " with leaf 1 set; it asks leaf 1 once"; status = 1
        }
      }
      if (!("orv::HasSse2()" in cpuid_callers)) { print "FAIL: " program ": orv::HasSse2 asks no CPUID; the check would see nothing"; status = 1 }
    } else if (asks == "never") {
      for (f in asks_in) { print "FAIL: " program ": " f " runs CPUID or XGETBV; this program asks the processor nothing"; status = 1 }
    } else if (!anywhere) {
      print "FAIL: " program ": no CPUID anywhere; the check would see nothing"; status = 1
    }
    if (status == 0 && asks == "never") print program ": " n " functions on the timed path, and no function anywhere asks the processor"
    else if (status == 0 && asks == "sse2-flag") print program ": " n " functions on the timed path, none asks the processor; its one question is CPUID leaf 1 in HasSse2"
    else if (status == 0) print program ": " n " functions on the timed path, none asks the processor"
    exit status
  }'
