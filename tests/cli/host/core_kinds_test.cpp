// The kinds of core and the order a run takes the processors in: machines of
// a table written as /sys trees (Intel's hybrid parts, an RK3588, phones of
// three and four kinds, AMD's preferred cores, processors all alike, a tree
// with nothing readable, clocks alone), each with the kinds, the processor
// the one-core run binds to, the order with every processor allowed and
// with a narrower affinity, and the marks, worked out by hand from the rules
// of core_kinds.h; facts the trees do not reach (Windows' efficiency
// classes, processors the facts do not name, SMT of four); and this
// machine's own order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/host/core_kinds.h"
#include "cli/host/core_kinds_files.h"
#include "cli/host/machine_files.h"
#include "cli/host/processor.h"
#include "cli/host/processor_budget.h"
#include "tests/support/file_tree.h"

namespace orv::cli {

// What a failed comparison prints.
void PrintTo(const CoreKind& k, std::ostream* out) {
  *out << "{\"" << k.name << "\", [";
  for (const int p : k.processors) *out << p << ' ';
  *out << "], capacity " << (k.capacity ? std::to_string(*k.capacity) : "null") << ", max_mhz "
       << (k.maxMhz ? std::to_string(*k.maxMhz) : "null") << '}';
}
void PrintTo(const OrderMark& m, std::ostream* out) {
  *out << '{' << m.threads << ", \"" << m.kind << "\", " << (m.smt ? "smt" : "kind") << '}';
}

namespace {

using test_files::FakeRoot;
using Files = std::map<std::string, std::string>;

const std::string CpuFiles = "sys/devices/system/cpu/";

// The processors from..to (inclusive).
std::vector<int> Span(int from, int to) {
  std::vector<int> processors;
  for (int n = from; n <= to; ++n) processors.push_back(n);
  return processors;
}

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Writes `file` of each cpuN of the processors.
void Each(Files& files, const std::vector<int>& processors, const std::string& file, const std::string& text) {
  for (const int n : processors) files[CpuFiles + "cpu" + std::to_string(n) + "/" + file] = text + "\n";
}

void Topology(Files& files, int processor, int package, int core) {
  Each(files, {processor}, "topology/physical_package_id", std::to_string(package));
  Each(files, {processor}, "topology/core_id", std::to_string(core));
}

// Each processor a core of its own, numbered as the processor, in package 0.
void OwnCores(Files& files, const std::vector<int>& processors) {
  for (const int n : processors) Topology(files, n, 0, n);
}

// An Intel hybrid part of 8 performance cores of two threads (processors 2k
// and 2k+1, core_id 4k as Intel numbers them) and 16 efficient cores
// (processors 16-31, core_id 32-47), 5.8 and 4.3 GHz; the kinds told by the
// PMU lists, or by cpu_capacity where those are absent.
Files IntelHybrid(bool pmuLists) {
  Files files = {{CpuFiles + "online", "0-31\n"}};
  for (int k = 0; k < 8; ++k) {
    Topology(files, 2 * k, 0, 4 * k);
    Topology(files, 2 * k + 1, 0, 4 * k);
  }
  for (int j = 0; j < 16; ++j) Topology(files, 16 + j, 0, 32 + j);
  Each(files, Span(0, 15), "cpufreq/cpuinfo_max_freq", "5800000");
  Each(files, Span(16, 31), "cpufreq/cpuinfo_max_freq", "4300000");
  if (pmuLists) {
    files["sys/devices/cpu_core/cpus"] = "0-15\n";
    files["sys/devices/cpu_atom/cpus"] = "16-31\n";
  } else {
    Each(files, Span(0, 15), "cpu_capacity", "1024");
    Each(files, Span(16, 31), "cpu_capacity", "600");
  }
  return files;
}

// An RK3588: processors 0-3 Cortex-A55 at 1.8 GHz, 4-7 Cortex-A76 at 2.4,
// told by cpu_capacity (414 and 1024), or by their MIDRs with a package id
// of -1 (as some ARM kernels write it), which names no core.
Files Rk3588(bool byMidr) {
  Files files = {{CpuFiles + "online", "0-7\n"}};
  Each(files, Span(0, 3), "cpufreq/cpuinfo_max_freq", "1800000");
  Each(files, Span(4, 7), "cpufreq/cpuinfo_max_freq", "2400000");
  if (byMidr) {
    for (const int n : Span(0, 7)) Topology(files, n, -1, n);
    Each(files, Span(0, 3), "regs/identification/midr_el1", "0x00000000412fd050");  // implementer 0x41, part 0xd05
    Each(files, Span(4, 7), "regs/identification/midr_el1", "0x00000000414fd0b0");  // part 0xd0b
  } else {
    OwnCores(files, Span(0, 7));
    Each(files, Span(0, 3), "cpu_capacity", "414");
    Each(files, Span(4, 7), "cpu_capacity", "1024");
  }
  return files;
}

// A phone part: processors 0-2 Cortex-A510 (capacity 280, 2.0 GHz), 3-6
// Cortex-A715 (870, 2.8 GHz) and 7 a Cortex-X3 (1024, 3.2 GHz); with
// `split`, processors 3-4 are A715s of capacity 800 (2.6 GHz). Parts by
// their MIDRs, or capacities alone.
Files Phone(bool midrs, bool split) {
  Files files = {{CpuFiles + "online", "0-7\n"}};
  OwnCores(files, Span(0, 7));
  Each(files, Span(0, 2), "cpu_capacity", "280");
  Each(files, Span(0, 2), "cpufreq/cpuinfo_max_freq", "2000000");
  Each(files, Span(3, 6), "cpu_capacity", "870");
  Each(files, Span(3, 6), "cpufreq/cpuinfo_max_freq", "2800000");
  if (split) {
    Each(files, Span(3, 4), "cpu_capacity", "800");
    Each(files, Span(3, 4), "cpufreq/cpuinfo_max_freq", "2600000");
  }
  Each(files, {7}, "cpu_capacity", "1024");
  Each(files, {7}, "cpufreq/cpuinfo_max_freq", "3200000");
  if (midrs) {
    Each(files, Span(0, 2), "regs/identification/midr_el1", "0x00000000410fd460");  // part 0xd46
    Each(files, Span(3, 6), "regs/identification/midr_el1", "0x00000000410fd4d0");  // part 0xd4d
    Each(files, {7}, "regs/identification/midr_el1", "0x00000000411fd4e0");         // part 0xd4e
  }
  return files;
}

// An AMD part of 8 cores of two threads (processors k and k+8) whose CPPC
// rankings prefer cores 3, 5, 7, 1, 4, 2 and then 0 and 6 alike, their
// maxima 5.1 to 5.7 GHz with the ranking.
Files AmdPreferredCores() {
  Files files = {{CpuFiles + "online", "0-15\n"}};
  const int highestPerf[8] = {166, 181, 171, 196, 176, 191, 166, 186};
  for (int k = 0; k < 8; ++k) {
    for (const int n : {k, k + 8}) {
      Topology(files, n, 0, k);
      Each(files, {n}, "acpi_cppc/highest_perf", std::to_string(highestPerf[k]));
      Each(files, {n}, "cpufreq/cpuinfo_max_freq", std::to_string(5100000 + (highestPerf[k] - 166) * 20000));
    }
  }
  return files;
}

// 4 cores of two threads (processors k and k+4) at 4.5 GHz.
Files AllAlike() {
  Files files = {{CpuFiles + "online", "0-7\n"}};
  for (int k = 0; k < 4; ++k) {
    Topology(files, k, 0, k);
    Topology(files, k + 4, 0, k);
  }
  Each(files, Span(0, 7), "cpufreq/cpuinfo_max_freq", "4500000");
  return files;
}

// Eight processors of their own cores, 0-3 at `low` kHz and 4-7 at `high`.
Files Clocks(const char* low, const char* high) {
  Files files = {{CpuFiles + "online", "0-7\n"}};
  OwnCores(files, Span(0, 7));
  Each(files, Span(0, 3), "cpufreq/cpuinfo_max_freq", low);
  Each(files, Span(4, 7), "cpufreq/cpuinfo_max_freq", high);
  return files;
}

struct TreeCase {
  const char* what;
  Files files;
  std::string brand;            // the all-alike name
  std::vector<int> online;      // allowed: the whole machine
  std::vector<CoreKind> kinds;  // the fastest first
  int oneCore;                  // where the one-core run binds
  std::vector<int> order;       // with the whole machine allowed
  std::vector<OrderMark> marks;
  std::vector<int> narrow;       // a narrower affinity, in the order given
  std::vector<int> narrowOrder;  // its order
};

TEST(CoreKinds, OfEveryTreeOfTheTable) {
  const std::string brand = "Test Processor 9000";
  const std::string ryzen = "AMD Ryzen 7 7700X 8-Core Processor";
  const std::vector<int> intelOrder = Joined(Joined({0, 2, 4, 6, 8, 10, 12, 14}, {1, 3, 5, 7, 9, 11, 13, 15}),
                                             Span(16, 31));
  const TreeCase cases[] = {
      {"Intel hybrid by its PMU lists: kind by kind, the cores before their second threads",
       IntelHybrid(true), brand, Span(0, 31),
       {{"performance", Span(0, 15), std::nullopt, 5800.0}, {"efficient", Span(16, 31), std::nullopt, 4300.0}},
       0, intelOrder, {{9, "performance", true}, {17, "efficient", false}},
       {20, 21, 6, 7}, {6, 7, 20, 21}},
      {"Intel hybrid without PMU lists, by capacity (named by rank)", IntelHybrid(false), brand, Span(0, 31),
       {{"performance", Span(0, 15), 1024, 5800.0}, {"efficient", Span(16, 31), 600, 4300.0}},
       0, intelOrder, {{9, "performance", true}, {17, "efficient", false}},
       {20, 21, 6, 7}, {6, 7, 20, 21}},
      {"RK3588 by capacity: the one-core run on the first A76", Rk3588(false), brand, Span(0, 7),
       {{"performance", Span(4, 7), 1024, 2400.0}, {"efficient", Span(0, 3), 414, 1800.0}},
       4, Joined(Span(4, 7), Span(0, 3)), {{5, "efficient", false}},
       {0, 1, 6}, {6, 0, 1}},
      {"RK3588 by MIDR, ranked by clock; no core known, each processor its own", Rk3588(true), brand, Span(0, 7),
       {{"Arm Cortex-A76", Span(4, 7), std::nullopt, 2400.0}, {"Arm Cortex-A55", Span(0, 3), std::nullopt, 1800.0}},
       4, Joined(Span(4, 7), Span(0, 3)), {{5, "Arm Cortex-A55", false}},
       {0, 1, 6}, {6, 0, 1}},
      {"phone of three parts", Phone(true, false), brand, Span(0, 7),
       {{"Arm Cortex-X3", {7}, 1024, 3200.0},
        {"Arm Cortex-A715", Span(3, 6), 870, 2800.0},
        {"Arm Cortex-A510", Span(0, 2), 280, 2000.0}},
       7, {7, 3, 4, 5, 6, 0, 1, 2}, {{2, "Arm Cortex-A715", false}, {6, "Arm Cortex-A510", false}},
       {0, 5}, {5, 0}},
      {"phone of three capacities, no parts: a middle kind", Phone(false, false), brand, Span(0, 7),
       {{"performance", {7}, 1024, 3200.0}, {"middle", Span(3, 6), 870, 2800.0}, {"efficient", Span(0, 2), 280, 2000.0}},
       7, {7, 3, 4, 5, 6, 0, 1, 2}, {{2, "middle", false}, {6, "efficient", false}},
       {0, 5}, {5, 0}},
      {"phone whose A715 comes at two capacities", Phone(true, true), brand, Span(0, 7),
       {{"Arm Cortex-X3", {7}, 1024, 3200.0},
        {"Arm Cortex-A715 (capacity 870)", {5, 6}, 870, 2800.0},
        {"Arm Cortex-A715 (capacity 800)", {3, 4}, 800, 2600.0},
        {"Arm Cortex-A510", Span(0, 2), 280, 2000.0}},
       7, {7, 5, 6, 3, 4, 0, 1, 2},
       {{2, "Arm Cortex-A715 (capacity 870)", false}, {4, "Arm Cortex-A715 (capacity 800)", false},
        {6, "Arm Cortex-A510", false}},
       {4, 0, 6}, {6, 4, 0}},
      {"four capacities, no parts: middle 1 and middle 2", Phone(false, true), brand, Span(0, 7),
       {{"performance", {7}, 1024, 3200.0},
        {"middle 1", {5, 6}, 870, 2800.0},
        {"middle 2", {3, 4}, 800, 2600.0},
        {"efficient", Span(0, 2), 280, 2000.0}},
       7, {7, 5, 6, 3, 4, 0, 1, 2}, {{2, "middle 1", false}, {4, "middle 2", false}, {6, "efficient", false}},
       {4, 0, 6}, {6, 4, 0}},
      {"AMD preferred cores: one kind, the cores by ranking, then their second threads", AmdPreferredCores(), ryzen,
       Span(0, 15), {{ryzen, Span(0, 15), 196, 5700.0}},
       3, {3, 5, 7, 1, 4, 2, 0, 6, 11, 13, 15, 9, 12, 10, 8, 14}, {{9, ryzen, true}},
       {0, 1, 2, 8, 9, 10}, {1, 2, 0, 9, 10, 8}},
      {"processors all alike: the cores, then the second threads", AllAlike(), brand, Span(0, 7),
       {{brand, Span(0, 7), std::nullopt, 4500.0}},
       0, Span(0, 7), {{5, brand, true}},
       {1, 5, 2}, {1, 2, 5}},
      {"nothing readable: the allowed processors, as given", {}, brand, Span(0, 3),
       {{brand, Span(0, 3), std::nullopt, std::nullopt}},
       0, Span(0, 3), {},
       {3, 1}, {3, 1}},
      {"the online list alone: one kind, each processor a core", {{CpuFiles + "online", "0-3\n"}}, brand, Span(0, 3),
       {{brand, Span(0, 3), std::nullopt, std::nullopt}},
       0, Span(0, 3), {},
       {3, 1}, {1, 3}},
      {"clocks alone, 1.8 and 2.4 GHz: two kinds", Clocks("1800000", "2400000"), brand, Span(0, 7),
       {{"performance", Span(4, 7), std::nullopt, 2400.0}, {"efficient", Span(0, 3), std::nullopt, 1800.0}},
       4, Joined(Span(4, 7), Span(0, 3)), {{5, "efficient", false}},
       {0, 5}, {5, 0}},
      {"clocks alone, 5.1 and 5.3 GHz (within 15 %): one kind, the faster cores first", Clocks("5100000", "5300000"),
       brand, Span(0, 7), {{brand, Span(0, 7), std::nullopt, 5300.0}},
       4, Joined(Span(4, 7), Span(0, 3)), {},
       {0, 5}, {5, 0}},
      {"clocks alone, 1.7 and 2.0 GHz: 15 % below is still one kind", Clocks("1700000", "2000000"), brand, Span(0, 7),
       {{brand, Span(0, 7), std::nullopt, 2000.0}},
       4, Joined(Span(4, 7), Span(0, 3)), {},
       {0, 5}, {5, 0}},
      {"clocks alone, 1.699 and 2.0 GHz: more than 15 % below, two kinds", Clocks("1699000", "2000000"), brand,
       Span(0, 7), {{"performance", Span(4, 7), std::nullopt, 2000.0}, {"efficient", Span(0, 3), std::nullopt, 1699.0}},
       4, Joined(Span(4, 7), Span(0, 3)), {{5, "efficient", false}},
       {0, 5}, {5, 0}},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const FakeRoot root(c.files);
    const std::vector<ProcessorKindFacts> facts = ProcessorKindFactsFromFiles(root.Path());
    const ProcessorOrder order = ProcessorOrderOf(facts, c.online, c.brand);
    EXPECT_EQ(order.kinds, c.kinds);
    ASSERT_FALSE(order.processors.empty());
    EXPECT_EQ(order.processors.front(), c.oneCore);
    EXPECT_EQ(order.processors, c.order);
    EXPECT_EQ(order.marks, c.marks);
    for (const CoreKind& kind : c.kinds) {
      for (const int p : kind.processors) {
        const CoreKind* of = order.KindOf(p);
        ASSERT_NE(of, nullptr) << p;
        EXPECT_EQ(of->name, kind.name) << p;
      }
    }
    EXPECT_EQ(ProcessorOrderOf(facts, c.narrow, c.brand).processors, c.narrowOrder);
    // The machine record's kinds are the files' (none where no processor is
    // known to be online).
    const MachineFacts machine = MachineFromFiles(root.Path(), -1, c.brand);
    EXPECT_EQ(machine.coreKinds, facts.empty() ? std::vector<CoreKind>{} : c.kinds);
  }
}

// The fields of each processor as the tree writes them, and absent where
// its files do not read.
TEST(ProcessorKindFactsFromFiles, ReadsEachFieldAndLeavesTheUnreadableAbsent) {
  Files files = {{CpuFiles + "online", "0-1,3\n"},  // 2 is offline
                 {"sys/devices/cpu_core/cpus", "0\n"},
                 {"sys/devices/cpu_atom/cpus", "3\n"}};
  Topology(files, 0, 1, 7);
  Topology(files, 1, 1, 7);  // the same pair: the same core
  Topology(files, 3, 0, 7);  // another package: another core
  Each(files, {0}, "regs/identification/midr_el1", "0x00000000410fd4e0");
  Each(files, {1}, "regs/identification/midr_el1", "not a register");
  Each(files, {0}, "cpu_capacity", "1024");
  Each(files, {1}, "cpu_capacity", "-5");
  Each(files, {0}, "acpi_cppc/highest_perf", "228");
  Each(files, {3}, "acpi_cppc/highest_perf", "99999999999");  // beyond an int
  Each(files, {0}, "cpufreq/cpuinfo_max_freq", "3187500");
  Each(files, {1}, "cpufreq/cpuinfo_max_freq", "0");
  const FakeRoot root(files);
  const std::vector<ProcessorKindFacts> facts = ProcessorKindFactsFromFiles(root.Path());
  ASSERT_EQ(facts.size(), 3u);
  EXPECT_EQ(facts[0].processor, 0);
  EXPECT_EQ(facts[1].processor, 1);
  EXPECT_EQ(facts[2].processor, 3);
  ASSERT_TRUE(facts[0].core && facts[1].core && facts[2].core);
  EXPECT_EQ(*facts[0].core, *facts[1].core);
  EXPECT_NE(*facts[0].core, *facts[2].core);
  EXPECT_EQ(facts[0].hybridType, "performance");
  EXPECT_FALSE(facts[1].hybridType);
  EXPECT_EQ(facts[2].hybridType, "efficient");
  EXPECT_EQ(facts[0].part, "Arm Cortex-X3");
  EXPECT_FALSE(facts[1].part);
  EXPECT_EQ(facts[0].capacity, 1024);
  EXPECT_FALSE(facts[1].capacity);
  EXPECT_EQ(facts[0].highestPerf, 228);
  EXPECT_FALSE(facts[2].highestPerf);
  EXPECT_EQ(facts[0].maxMhz, 3187.5);
  EXPECT_FALSE(facts[1].maxMhz);
  for (const ProcessorKindFacts& f : facts) EXPECT_FALSE(f.efficiencyClass);  // Linux tells none

  // No online list: no facts, whatever else is there.
  files.erase(CpuFiles + "online");
  const FakeRoot withoutOnline(files);
  EXPECT_TRUE(ProcessorKindFactsFromFiles(withoutOnline.Path()).empty());
}

// A processor's facts in a line of a table.
ProcessorKindFacts Facts(int processor, std::optional<int> core, std::optional<std::string> hybridType = {},
                         std::optional<std::string> part = {}, std::optional<int> efficiencyClass = {}) {
  return {.processor = processor, .core = core, .hybridType = hybridType, .part = part, .capacity = {},
          .highestPerf = {}, .maxMhz = {}, .efficiencyClass = efficiencyClass};
}

TEST(ProcessorOrderOf, CasesTheTreesDoNotReach) {
  struct Case {
    const char* what;
    std::vector<ProcessorKindFacts> facts;
    std::vector<int> allowed;
    std::vector<CoreKind> kinds;
    std::vector<int> order;
    std::vector<OrderMark> marks;
  };
  const std::string name = "Test Processor 9000";
  const Case cases[] = {
      {"Windows' efficiency classes: the higher first, named by rank",
       {Facts(0, 0, {}, {}, 1), Facts(1, 0, {}, {}, 1), Facts(2, 1, {}, {}, 1), Facts(3, 1, {}, {}, 1),
        Facts(4, 2, {}, {}, 0), Facts(5, 3, {}, {}, 0), Facts(6, 4, {}, {}, 0), Facts(7, 5, {}, {}, 0)},
       Span(0, 7), {{"performance", Span(0, 3), {}, {}}, {"efficient", Span(4, 7), {}, {}}},
       {0, 2, 1, 3, 4, 5, 6, 7}, {{3, "performance", true}, {5, "efficient", false}}},
      {"one efficiency class: one kind",
       {Facts(0, 0, {}, {}, 0), Facts(1, 0, {}, {}, 0), Facts(2, 1, {}, {}, 0), Facts(3, 1, {}, {}, 0)},
       Span(0, 3), {{name, Span(0, 3), {}, {}}}, {0, 2, 1, 3}, {{3, name, true}}},
      {"hybrid types with the efficient cores numbered first, nothing else known: performance first",
       {Facts(0, 0, "efficient"), Facts(1, 1, "efficient"), Facts(2, 2, "performance"), Facts(3, 2, "performance")},
       Span(0, 3), {{"performance", {2, 3}, {}, {}}, {"efficient", {0, 1}, {}, {}}},
       {2, 3, 0, 1}, {{2, "performance", true}, {3, "efficient", false}}},
      {"a hybrid type known of some processors alone tells nothing",
       {Facts(0, 0, "performance"), Facts(1, 1, "efficient"), Facts(2, 2), Facts(3, 3)},
       Span(0, 3), {{name, Span(0, 3), {}, {}}}, Span(0, 3), {}},
      {"one part: the kind named by it; allowed processors the facts do not name last, as given",
       {Facts(0, 0, {}, "Arm Neoverse N1"), Facts(1, 1, {}, "Arm Neoverse N1"), Facts(2, 2, {}, "Arm Neoverse N1")},
       {9, 2, 0, 5}, {{"Arm Neoverse N1", Span(0, 2), {}, {}}}, {0, 2, 9, 5}, {}},
      {"four threads a core: one mark for the second threads, none for the third and fourth",
       {Facts(0, 0), Facts(1, 0), Facts(2, 0), Facts(3, 0), Facts(4, 1), Facts(5, 1), Facts(6, 1), Facts(7, 1)},
       Span(0, 7), {{name, Span(0, 7), {}, {}}}, {0, 4, 1, 5, 2, 6, 3, 7}, {{3, name, true}}},
      {"no facts: one kind of the allowed processors, their order as given",
       {}, {3, 1}, {{name, {1, 3}, {}, {}}}, {3, 1}, {}},
      {"no facts and nothing allowed: nothing", {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessorOrder order = ProcessorOrderOf(c.facts, c.allowed, name);
    EXPECT_EQ(order.kinds, c.kinds);
    EXPECT_EQ(order.processors, c.order);
    EXPECT_EQ(order.marks, c.marks);
    for (const int p : c.allowed) {
      const bool named = std::any_of(c.facts.begin(), c.facts.end(), [&](const auto& f) { return f.processor == p; });
      if (!c.facts.empty() && !named) {
        EXPECT_EQ(order.KindOf(p), nullptr) << p;
      }
    }
  }
}

// Where the one-core figures go: each kind's first processor in the order,
// the kinds in their order; a kind the order holds none of is left out, and
// a processor no kind lists is no kind's.
TEST(FirstOfEachKind, EachKindsFirstProcessorInTheOrder) {
  const std::vector<CoreKind> kinds = {{"Arm Cortex-A76", {4, 5, 6, 7}, 1024, std::nullopt},
                                       {"Arm Cortex-A55", {0, 1, 2, 3}, 414, std::nullopt},
                                       {"unused", {8}, 100, std::nullopt}};
  EXPECT_EQ(FirstOfEachKind(kinds, {6, 4, 5, 7, 2, 0, 1, 3, 9}),
            (std::vector<KindProcessor>{{"Arm Cortex-A76", 6}, {"Arm Cortex-A55", 2}}));
  EXPECT_EQ(FirstOfEachKind(kinds, {3}), (std::vector<KindProcessor>{{"Arm Cortex-A55", 3}}));
  EXPECT_TRUE(FirstOfEachKind(kinds, {}).empty());
  EXPECT_EQ(KindListing(kinds, 5)->name, "Arm Cortex-A76");
  EXPECT_EQ(KindListing(kinds, 9), nullptr);
  EXPECT_EQ(KindListing(kinds, -1), nullptr);
}

// This machine's own: whatever its kinds, each allowed processor is taken
// once and is of one kind, and the asking leaves the affinity as it was.
TEST(ReadProcessorOrder, TakesEveryAllowedProcessorOnceAndGivesEachOneKind) {
  const std::vector<int> allowed = AffinityProcessors();
  ASSERT_FALSE(allowed.empty());
  const ProcessorOrder order = ReadProcessorOrder(allowed, ProcessorBrand());
  std::vector<int> taken = order.processors;
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, allowed);
  ASSERT_FALSE(order.kinds.empty());
  for (const int p : allowed) {
    const auto holding = std::count_if(order.kinds.begin(), order.kinds.end(), [&](const CoreKind& k) {
      return std::count(k.processors.begin(), k.processors.end(), p) == 1;
    });
    EXPECT_EQ(holding, 1) << p;
  }
  for (const CoreKind& k : order.kinds) {
    EXPECT_FALSE(k.name.empty());
    EXPECT_TRUE(std::is_sorted(k.processors.begin(), k.processors.end())) << k.name;
  }
  EXPECT_EQ(AffinityProcessors(), allowed);
}

}  // namespace
}  // namespace orv::cli
