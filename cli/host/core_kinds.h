// The kinds of core a machine mixes (Intel's performance and efficient
// cores, ARM's big and LITTLE, a phone's three clusters) and the order a run
// takes the processors in: the fastest kind first and, within a kind, one
// processor a core before the SMT siblings. A machine whose processors are
// all alike has one kind. What is known of each processor comes from the
// system's own sources (core_kinds_files.h for Linux's /sys, the processor
// topology for Windows', CPUID's core type on a hybrid x86 part); the kinds
// and the order are made from those facts here, the same on every system.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv::cli {

// One kind of core of the machine.
struct CoreKind {
  // "performance" or "efficient" (Intel's hybrid parts; Windows' efficiency
  // classes), the part's name ("Arm Cortex-A76"), "middle" (or "middle 1",
  // "middle 2", ...) for a kind between the fastest and the slowest where no
  // part names them, or, on a machine of one kind, the processor's name.
  // Distinct within a machine.
  std::string name;
  std::vector<int> processors;   // the online processors of this kind, ascending
  // How fast the kernel's scheduler takes the kind to be: its cpu_capacity
  // (1024 for the fastest), else the highest ACPI CPPC highest_perf of its
  // processors; absent where neither is read.
  std::optional<int> capacity;
  std::optional<double> maxMhz;  // the highest cpufreq maximum of its processors

  bool operator==(const CoreKind&) const = default;
};

// What one processor tells of its kind; absent what is not known.
struct ProcessorKindFacts {
  int processor = 0;
  // Shared by the SMT siblings of one core, distinct between cores of the
  // machine (packages included).
  std::optional<int> core;
  // "performance" or "efficient": Intel's hybrid PMU lists
  // (/sys/devices/cpu_core/cpus, cpu_atom/cpus) or CPUID leaf 0x1A's core type.
  std::optional<std::string> hybridType;
  std::optional<std::string> part;       // the ARM part's name from its MIDR
  std::optional<int> capacity;           // cpu_capacity
  std::optional<int> highestPerf;        // ACPI CPPC highest_perf (AMD's preferred-core ranking)
  std::optional<double> maxMhz;          // cpufreq cpuinfo_max_freq, in MHz
  std::optional<int> efficiencyClass;    // Windows': higher is faster
};

// Where the order a run takes the processors in starts something new: the
// processor numbered `threads` (from 1) is the first of another kind
// (smt false) or the first SMT sibling of a core of its kind already taken
// (smt true). The order's first processor starts nothing new and has no
// mark; each kind has at most one of each (a core's third processor and
// later are not marked), and the processors that no kind lists (at the end
// of the order) have none.
struct OrderMark {
  int threads = 0;
  std::string kind;
  bool smt = false;

  bool operator==(const OrderMark&) const = default;
};

// The processors a run may use, in the order it takes them, with the kinds.
struct ProcessorOrder {
  std::vector<CoreKind> kinds;  // of every processor the facts name, the fastest first
  std::vector<int> processors;  // the allowed ones, in the order taken
  std::vector<OrderMark> marks; // along `processors`

  // The kind of `processor`, or null where no kind lists it.
  const CoreKind* KindOf(int processor) const;
};

// The kind of these that lists `processor`; null for none.
const CoreKind* KindListing(const std::vector<CoreKind>& kinds, int processor);

// Where a run's one-core figures go: for each kind, in the kinds' order, its
// first processor in `order`; a kind with none there is left out.
struct KindProcessor {
  std::string kind;
  int processor = -1;

  bool operator==(const KindProcessor&) const = default;
};
std::vector<KindProcessor> FirstOfEachKind(const std::vector<CoreKind>& kinds, const std::vector<int>& order);

// The kinds of these processors, the fastest first. The processors are
// grouped by the first of these that tells them apart: their hybrid type,
// their part (and, where one part comes at two capacities, the capacity),
// their capacity, their efficiency class, and, where none of those is known,
// their cpufreq maximum (maxima within 15 % of the next higher one are one
// kind). A field tells them apart where every processor has it and they do
// not all have the same; one that some processors lack tells nothing, and
// the clocks are asked only where no processor has any of the others. CPPC
// rankings never make kinds: they rank the cores of a kind.
// Kinds are ranked by capacity (or highest_perf), else their maximum clock,
// else performance before efficient and the higher efficiency class first,
// else by their lowest processor; each of these only where every kind has
// it. `allAlikeName` names the one kind of a machine where nothing tells
// processors apart (the processor's brand), unless its processors all name
// one part. Kinds told apart by part are named by it ("Arm Cortex-A76", and
// "Arm Cortex-A715 (capacity 870)" where the part comes at two capacities),
// by hybrid type by that ("performance", "efficient"); the others by their
// rank: "performance", then "middle" (or "middle 1", "middle 2", ...), and
// the slowest "efficient". No facts, no kinds.
std::vector<CoreKind> CoreKindsOf(const std::vector<ProcessorKindFacts>& facts, const std::string& allAlikeName);

// The kinds of these facts (CoreKindsOf), and the allowed processors in the
// order a run takes them: kind by kind, the fastest first; within a kind
// first one processor of each core, the cores by their highest_perf (the
// preferred first), then capacity and clock, then their lowest processor
// number, then the second processor of each core in the same order, and so
// on; a processor whose core is not known is a core of its own. An allowed
// processor the facts do not name comes last, in its order in `allowed`;
// with no facts at all, `allowed` as it is and one kind named `allAlikeName`
// that lists the allowed processors (ascending), its capacity and clock
// absent (none where none is allowed).
ProcessorOrder ProcessorOrderOf(const std::vector<ProcessorKindFacts>& facts, const std::vector<int>& allowed,
                                const std::string& allAlikeName);

// What this system's own sources tell of each online processor (Linux: /sys,
// with CPUID's core type on a hybrid x86 part where the PMU lists are absent,
// asked of each of the `allowed` processors with the calling thread bound to
// it; Windows: the processor topology's cores and efficiency classes). Each
// system's file (core_kinds_posix.cpp, core_kinds_win32.cpp) says more.
std::vector<ProcessorKindFacts> ReadProcessorKindFacts(const std::vector<int>& allowed);

// The same from this system's own sources: ProcessorOrderOf of
// ReadProcessorKindFacts. The machine record's coreKinds are its kinds.
ProcessorOrder ReadProcessorOrder(const std::vector<int>& allowed, const std::string& allAlikeName);

}  // namespace orv::cli
