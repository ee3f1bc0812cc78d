// The machine in a result: the lists and sizes Linux writes, the facts read
// from a directory of /proc and /sys files made for each case (absent files
// give absent facts), the processor's identity against /proc/cpuinfo and
// the measured clock.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "cli/host/machine.h"
#include "cli/host/machine_files.h"
#include "cli/host/measured_clock.h"
#include "cli/host/processor.h"
#include "cli/host/processor_budget.h"
#include "cli/host/thread_binding.h"
#include "tests/support/file_tree.h"
#include "tests/support/text_files.h"

namespace orv::cli {
namespace {

TEST(ProcessorListOf, ReadsRangesAndSinglesAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<std::vector<int>> processors;
  };
  const Case cases[] = {
      {"0-14\n", std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"0,2-3,8", std::vector<int>{0, 2, 3, 8}},        // singles and a range
      {"4-5,0-1", std::vector<int>{0, 1, 4, 5}},        // in ascending order
      {"0-2,1", std::vector<int>{0, 1, 2}},             // each once
      {"7", std::vector<int>{7}},                       // one processor
      {"\n", std::vector<int>{}},                       // none (an empty node list)
      {"3-1", std::nullopt},                            // a range backwards
      {"0-", std::nullopt},                             // a range without its end
      {"a-b", std::nullopt},                            // no numbers
      {"0,,2", std::nullopt},                           // an empty entry
      {"-1", std::nullopt},                             // no negative processors
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessorListOf(c.text), c.processors) << '"' << c.text << '"';
}

TEST(CacheBytesOf, ReadsSysfsSizes) {
  struct Case {
    const char* text;
    std::optional<int64_t> bytes;
  };
  const Case cases[] = {
      {"48K", 48 * 1024},          // an L1d
      {"32768K", 32 << 20},        // an L3 as sysfs writes it
      {"2M", 2 << 20},             // a unit of megabytes
      {"512", 512},                // no unit: bytes
      {"", std::nullopt},          // nothing
      {"K", std::nullopt},         // a unit alone
      {"12X", std::nullopt},       // a unit unknown
      {"0K", std::nullopt},        // no cache is of size 0
      {"9000000000000G", std::nullopt},  // more bytes than 64 bits hold
  };
  for (const Case& c : cases) EXPECT_EQ(CacheBytesOf(c.text), c.bytes) << '"' << c.text << '"';
}

using test_files::FakeRoot;

const std::string Cpu = "sys/devices/system/cpu/";

// Two sockets: processors 0 and 1 are one core's two threads, 2 and 3 two
// cores of the second socket; processor 2's caches differ from 0's.
std::map<std::string, std::string> TwoSockets() {
  std::map<std::string, std::string> files = {
      {"proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\nmicrocode\t: 0x2b000590\n\nprocessor\t: 1\n"
                       "microcode\t: 0x2b000591\n"},
      {"proc/meminfo", "MemTotal:       24594816 kB\nMemFree:          123456 kB\n"},
      {"proc/sys/kernel/osrelease", "6.1.0-18-amd64\n"},
      {Cpu + "online", "0-3\n"},
      {Cpu + "smt/active", "1\n"},
      {"sys/devices/system/node/online", "0-1\n"},
      {Cpu + "cpufreq/boost", "1\n"},
  };
  const int packages[] = {0, 0, 1, 1};
  const int cores[] = {0, 0, 0, 1};
  for (int n = 0; n < 4; ++n) {
    const std::string own = Cpu + "cpu" + std::to_string(n) + "/";
    files[own + "topology/physical_package_id"] = std::to_string(packages[n]) + "\n";
    files[own + "topology/core_id"] = std::to_string(cores[n]) + "\n";
  }
  const std::string cache0 = Cpu + "cpu0/cache/", cache2 = Cpu + "cpu2/cache/";
  for (const auto& [cache, l1, l2, l3] :
       {std::tuple{cache0, "32K", "1024K", "32768K"}, std::tuple{cache2, "48K", "2048K", "16M"}}) {
    files[cache + "index0/level"] = "1\n";
    files[cache + "index0/type"] = "Data\n";
    files[cache + "index0/size"] = std::string(l1) + "\n";
    files[cache + "index1/level"] = "1\n";
    files[cache + "index1/type"] = "Instruction\n";
    files[cache + "index1/size"] = "64K\n";
    files[cache + "index2/level"] = "2\n";
    files[cache + "index2/type"] = "Unified\n";
    files[cache + "index2/size"] = std::string(l2) + "\n";
    files[cache + "index3/level"] = "3\n";
    files[cache + "index3/type"] = "Unified\n";
    files[cache + "index3/size"] = std::string(l3) + "\n";
  }
  files[Cpu + "cpu2/cpufreq/base_frequency"] = "2600000\n";
  files[Cpu + "cpu2/cpufreq/cpuinfo_max_freq"] = "3700000\n";
  files[Cpu + "cpu2/cpufreq/scaling_governor"] = "performance\n";
  return files;
}

TEST(MachineFromFiles, ReadsEveryFactOfAFullTree) {
  const FakeRoot root(TwoSockets());
  const MachineFacts m = MachineFromFiles(root.Path(), 2);
  EXPECT_EQ(m.microcode, "0x2b000590");  // the first processor's
  EXPECT_EQ(m.processorsOnline, 4);
  EXPECT_EQ(m.smt, true);
  EXPECT_EQ(m.cores, 3);  // (0,0) twice, (1,0), (1,1)
  EXPECT_EQ(m.sockets, 2);
  EXPECT_EQ(m.numaNodes, 2);
  EXPECT_EQ(m.l1dBytes, 48 * 1024);  // processor 2's, not 0's; the instruction cache left out
  EXPECT_EQ(m.l2Bytes, 2048 * 1024);
  EXPECT_EQ(m.l3Bytes, 16 << 20);
  EXPECT_EQ(m.baseMhz, 2600.0);
  EXPECT_EQ(m.maxMhz, 3700.0);
  EXPECT_EQ(m.governor, "performance");
  EXPECT_EQ(m.boost, true);
  EXPECT_EQ(m.memoryBytes, int64_t{24594816} * 1024);
  EXPECT_EQ(m.osRelease, "6.1.0-18-amd64");
}

// Each case takes the full tree, removes or replaces some files, and names
// the facts that change.
TEST(MachineFromFiles, AbsentOrUnreadableFilesGiveAbsentFacts) {
  struct Case {
    const char* what;
    int processor;
    std::vector<std::string> removed;
    std::map<std::string, std::string> replaced;
    void (*expect)(const MachineFacts&);
  };
  const Case cases[] = {
      {"no tree at all", 0, {"proc", "sys"}, {},
       [](const MachineFacts& m) {
         EXPECT_FALSE(m.microcode || m.processorsOnline || m.smt || m.cores || m.sockets || m.numaNodes ||
                      m.l1dBytes || m.l2Bytes || m.l3Bytes || m.baseMhz || m.maxMhz || m.governor || m.boost ||
                      m.memoryBytes || m.osRelease);
       }},
      {"no frequency driver (a virtual machine)", 2, {Cpu + "cpu2/cpufreq", Cpu + "cpufreq"}, {},
       [](const MachineFacts& m) {
         EXPECT_FALSE(m.baseMhz || m.maxMhz || m.governor || m.boost);
         EXPECT_EQ(m.l1dBytes, 48 * 1024);  // the rest as before
       }},
      {"one processor's topology missing: no part count", 0, {Cpu + "cpu3/topology/core_id"}, {},
       [](const MachineFacts& m) {
         EXPECT_FALSE(m.cores);
         EXPECT_FALSE(m.sockets);
       }},
      {"intel_pstate: no_turbo 1 is boost off", 0, {Cpu + "cpufreq/boost"}, {{Cpu + "intel_pstate/no_turbo", "1\n"}},
       [](const MachineFacts& m) { EXPECT_EQ(m.boost, false); }},
      {"intel_pstate: no_turbo 0 is boost on", 0, {Cpu + "cpufreq/boost"}, {{Cpu + "intel_pstate/no_turbo", "0\n"}},
       [](const MachineFacts& m) { EXPECT_EQ(m.boost, true); }},
      {"SMT off, and a flag that is neither 0 nor 1", 0, {}, {{Cpu + "smt/active", "0\n"}, {Cpu + "cpufreq/boost", "2\n"}},
       [](const MachineFacts& m) {
         EXPECT_EQ(m.smt, false);
         EXPECT_FALSE(m.boost);
       }},
      {"-1 is the first online processor", -1, {}, {{Cpu + "online", "2-3\n"}},
       [](const MachineFacts& m) {
         EXPECT_EQ(m.processorsOnline, 2);
         EXPECT_EQ(m.l1dBytes, 48 * 1024);  // processor 2's
         EXPECT_EQ(m.cores, 2);             // of processors 2 and 3 alone
         EXPECT_EQ(m.sockets, 1);
       }},
      {"memory in another unit, a release of blanks, an empty online list", 0, {},
       {{"proc/meminfo", "MemTotal: 24 GB\n"}, {"proc/sys/kernel/osrelease", " \n"}, {Cpu + "online", "\n"}},
       [](const MachineFacts& m) {
         EXPECT_FALSE(m.memoryBytes);
         EXPECT_FALSE(m.osRelease);
         EXPECT_FALSE(m.processorsOnline);
         EXPECT_FALSE(m.cores);
       }},
      {"a cache size that does not read, a frequency of 0", 0, {},
       {{Cpu + "cpu0/cache/index0/size", "big\n"}, {Cpu + "cpu0/cpufreq/cpuinfo_max_freq", "0\n"}},
       [](const MachineFacts& m) {
         EXPECT_FALSE(m.l1dBytes);
         EXPECT_EQ(m.l2Bytes, 1 << 20);
         EXPECT_FALSE(m.maxMhz);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> files = TwoSockets();
    for (const std::string& gone : c.removed) {
      for (auto it = files.begin(); it != files.end();) {
        it = it->first == gone || it->first.rfind(gone + "/", 0) == 0 ? files.erase(it) : std::next(it);
      }
    }
    for (const auto& [path, text] : c.replaced) files[path] = text;
    const FakeRoot root(files);
    c.expect(MachineFromFiles(root.Path(), c.processor));
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The value of the first "NAME : VALUE" line of /proc/cpuinfo.
std::optional<std::string> CpuinfoField(const std::string& name) {
  std::smatch m;
  const std::string text = test_text::ReadFile("/proc/cpuinfo");
  if (!std::regex_search(text, m, std::regex("(^|\n)" + name + "\\s*: ([^\n]*)"))) return std::nullopt;
  return m[2].str();
}

// The kernel decodes CPUID for /proc/cpuinfo on its own: the two must agree.
TEST(ProcessorIdentity, AgreesWithTheKernelsCpuinfo) {
  const ProcessorIdentity identity = ReadProcessorIdentity();
  const std::optional<std::string> vendor = CpuinfoField("vendor_id");
  if (!vendor) GTEST_SKIP() << "/proc/cpuinfo names no vendor here";
  EXPECT_EQ(identity.vendor, vendor);
  EXPECT_EQ(identity.family, std::stoi(CpuinfoField("cpu family").value_or("-1")));
  EXPECT_EQ(identity.model, std::stoi(CpuinfoField("model").value_or("-1")));
  EXPECT_EQ(identity.stepping, std::stoi(CpuinfoField("stepping").value_or("-1")));
  const std::string flags = " " + CpuinfoField("flags").value_or("") + " ";
  EXPECT_EQ(identity.virtualMachine, flags.find(" hypervisor ") != std::string::npos);
}

// The kernel lists CPUID's hybrid bit among the flags as "hybrid_cpu". A
// part of one kind tells no core type; a hybrid one tells each processor's.
TEST(ProcessorIdentity, IsHybridAsTheKernelSaysWithACoreTypeOnlyThere) {
  const std::optional<std::string> flags = CpuinfoField("flags");
  if (!flags) GTEST_SKIP() << "/proc/cpuinfo lists no flags here";
  const bool hybrid = (" " + *flags + " ").find(" hybrid_cpu ") != std::string::npos;
  EXPECT_EQ(ProcessorIsHybrid(), hybrid);
  if (!hybrid) {
    EXPECT_FALSE(CoreTypeOfThisProcessor());
    return;
  }
  for (const int n : AffinityProcessors()) {
    const TemporaryBinding binding(n);
    ASSERT_TRUE(binding.Bound()) << n;
    const std::optional<std::string> type = CoreTypeOfThisProcessor();
    EXPECT_TRUE(type == "performance" || type == "efficient") << n;
  }
}
#else
// Without CPUID nothing of the identity is known: absent, never guessed
// (under qemu-user /proc/cpuinfo is the host's, of another processor).
TEST(ProcessorIdentity, IsAbsentWithoutCpuid) {
  const ProcessorIdentity identity = ReadProcessorIdentity();
  EXPECT_FALSE(identity.vendor || identity.family || identity.model || identity.stepping ||
               identity.virtualMachine);
}
#endif

// One add a cycle: the clock of any processor this runs on lies between
// these, and a chain folded or cut short by the compiler would not (or
// would give no figure at all).
TEST(MeasureClockMhz, GivesAPlausibleClockAndLeavesTheAffinityAsItWas) {
  const std::vector<int> before = AffinityProcessors();
  ASSERT_FALSE(before.empty());
  const std::optional<double> mhz = MeasureClockMhz(before.front());
  ASSERT_TRUE(mhz.has_value());
  EXPECT_GT(*mhz, 200.0);
  EXPECT_LT(*mhz, 7000.0);
  EXPECT_EQ(AffinityProcessors(), before);
  // A processor that does not exist: measured wherever the thread runs.
  EXPECT_TRUE(MeasureClockMhz(1 << 20).has_value());
  EXPECT_EQ(AffinityProcessors(), before);
}

TEST(MachineFacts, MeasuredMhzIsTheMeanOfWhatWasMeasured) {
  MachineFacts m;
  EXPECT_FALSE(m.MeasuredMhz());
  m.measuredMhzAfter = 3000.0;
  EXPECT_EQ(m.MeasuredMhz(), 3000.0);
  m.measuredMhzBefore = 3400.0;
  EXPECT_EQ(m.MeasuredMhz(), 3200.0);
}

}  // namespace
}  // namespace orv::cli
