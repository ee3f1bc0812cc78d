// The machine in a report for people: its short form in three lines of the
// header (the processor and memory, the system and build, the clock), and
// the clock measured after the runs. What the system does not tell is left
// out, never guessed.
#pragma once

#include <string>

#include "cli/host/machine.h"

namespace orv::cli {

// "AuthenticAMD family 26 model 2 stepping 1, microcode 0x1000065, 15
// processors online, SMT off, 15 cores in 1 socket, 1 NUMA node, L1d 48 KiB,
// L2 1 MiB, L3 32 MiB, 23.5 GiB memory".
std::string MachineText(const MachineFacts& machine);

// "Linux 7.3.0, virtual machine; orvmark 0.54 built by gcc 12.2.0".
std::string SystemText(const MachineFacts& machine);

// "3,312 MHz measured; base 2,600 MHz, max 3,700 MHz, governor performance,
// boost on", or "not measured; ..." and "no frequency driver" where sysfs
// tells none of those.
std::string MeasuredClockText(const MachineFacts& machine);

// The kinds of core, the fastest first: "1 kind: AMD EPYC 7B13 (processors
// 0-14)", or "2 kinds: performance (processors 0-15, capacity 1024, max
// 5,800 MHz), efficient (processors 16-31, capacity 576, max 4,300 MHz)";
// "" where none is known.
std::string CoreKindsText(const MachineFacts& machine);

// "a performance core", "an efficient core", "an Arm Cortex-A76": one core of
// the kind so named, as a sentence says it.
std::string OneCoreOfKindText(const std::string& kind);
// "performance cores", "Arm Cortex-A76 cores": the cores of that kind.
std::string KindCoresText(const std::string& kind);

// Each line as "LABEL" padded to width, then its text: Machine, Core kinds
// (where known), System, Clock.
std::string MachineLines(const MachineFacts& machine, size_t width);

// Bytes in the largest binary unit that leaves a whole number or one
// decimal: "48 KiB", "1 MiB", "23.5 GiB", "512 bytes".
std::string BytesText(int64_t bytes);

}  // namespace orv::cli
