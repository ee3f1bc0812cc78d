// Windows: the processor topology, the process's processors, the binding of
// a thread and the machine record as the running system gives them, held
// to what Windows says through other calls (the active processors of each
// group, the processor a thread runs on, its group affinity, the efficiency
// classes). Under Wine the machine has one group and one class; the buffer
// tests cover more.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>
#include <vector>

#include "cli/host/core_kinds.h"
#include "cli/host/machine_source.h"
#include "cli/host/measured_clock.h"
#include "cli/host/processor_budget.h"
#include "cli/host/processor_topology_win32.h"
#include "cli/host/thread_binding.h"

namespace orv::cli {
namespace {

GROUP_AFFINITY ThreadAffinity() {
  GROUP_AFFINITY affinity{};
  GetThreadGroupAffinity(GetCurrentThread(), &affinity);
  return affinity;
}

TEST(SystemTopology, HasEveryActiveProcessorOfEveryGroup) {
  const std::optional<ProcessorTopology>& t = SystemProcessorTopology();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Processors().size(), GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
  const WORD groups = GetActiveProcessorGroupCount();
  ASSERT_EQ(t->Groups().size(), groups);
  for (WORD g = 0; g < groups; ++g) {
    EXPECT_EQ(std::popcount(t->Groups()[g].mask), static_cast<int>(GetActiveProcessorCount(g))) << "group " << g;
  }
  EXPECT_GE(t->Cores(), 1);
  EXPECT_GE(t->Packages(), 1);
}

TEST(SystemTopology, AWorkerBoundToEachAllowedProcessorRunsThere) {
  const std::optional<ProcessorTopology>& t = SystemProcessorTopology();
  ASSERT_TRUE(t);
  const std::vector<int> allowed = AffinityProcessors();
  ASSERT_FALSE(allowed.empty());
  EXPECT_TRUE(std::is_sorted(allowed.begin(), allowed.end()));
  EXPECT_LT(allowed.back(), static_cast<int>(t->Processors().size()));
  for (const int n : allowed) {
    std::thread([&] {
      ASSERT_TRUE(BindCallingThread(n)) << n;
      const std::optional<GroupProcessor> at = t->BindingOf(n);
      ASSERT_TRUE(at);
      const GROUP_AFFINITY affinity = ThreadAffinity();
      EXPECT_EQ(affinity.Group, at->group) << n;
      EXPECT_EQ(affinity.Mask, KAFFINITY{1} << at->bit) << n;
      Sleep(1);  // a chance to be moved, were the binding not kept
      PROCESSOR_NUMBER running{};
      GetCurrentProcessorNumberEx(&running);
      EXPECT_EQ(running.Group, at->group) << n;
      EXPECT_EQ(running.Number, at->bit) << n;
    }).join();
  }
  EXPECT_FALSE(BindCallingThread(static_cast<int>(t->Processors().size())));
  EXPECT_FALSE(BindCallingThread(-1));
}

TEST(SystemTopology, TheMeasuredClockGivesTheThreadItsAffinityBack) {
  const std::vector<int> allowed = AffinityProcessors();
  ASSERT_FALSE(allowed.empty());
  const GROUP_AFFINITY before = ThreadAffinity();
  {
    const TemporaryBinding binding(allowed.back());
    EXPECT_TRUE(binding.Bound());
    EXPECT_EQ(std::popcount(ThreadAffinity().Mask), 1);
  }
  const GROUP_AFFINITY after = ThreadAffinity();
  EXPECT_EQ(after.Group, before.Group);
  EXPECT_EQ(after.Mask, before.Mask);
  EXPECT_TRUE(MeasureClockMhz(allowed.front()).has_value());
  EXPECT_EQ(ThreadAffinity().Mask, before.Mask);
}

TEST(SystemTopology, TheMachineRecordIsWindowsOwn) {
  const MachineFacts m = MachineFromSystem(-1, "a processor");
  EXPECT_EQ(m.system, "Windows");
  EXPECT_EQ(m.processorsOnline, static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)));
  ASSERT_TRUE(m.osRelease);
  // "MAJOR.MINOR.BUILD": three numbers.
  const std::string& r = *m.osRelease;
  EXPECT_EQ(std::count(r.begin(), r.end(), '.'), 2) << r;
  EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); })) << r;
  EXPECT_TRUE(r.front() != '.' && r.back() != '.' && r.find("..") == std::string::npos) << r;
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  EXPECT_EQ(m.memoryBytes, static_cast<int64_t>(status.ullTotalPhys));
  EXPECT_FALSE(m.microcode);
  EXPECT_FALSE(m.governor);
  EXPECT_FALSE(m.boost);
  EXPECT_FALSE(m.maxMhz);
}

// The kinds are the efficiency classes of the cores (one on every part but a
// hybrid one, and under Wine): with one, a kind of every processor, named
// as asked; the machine record has the same.
TEST(SystemTopology, TheKindsAreTheEfficiencyClasses) {
  const std::optional<ProcessorTopology>& t = SystemProcessorTopology();
  ASSERT_TRUE(t);
  const std::vector<int> allowed = AffinityProcessors();
  const ProcessorOrder order = ReadProcessorOrder(allowed, "a processor");
  ASSERT_EQ(order.kinds.size(), t->EfficiencyClasses().size());
  if (order.kinds.size() == 1) {
    EXPECT_EQ(order.kinds[0].name, "a processor");
    EXPECT_EQ(order.kinds[0].processors.size(), t->Processors().size());
    for (const int n : allowed) EXPECT_EQ(order.KindOf(n), &order.kinds[0]) << n;
  }
  std::vector<int> taken = order.processors;
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, allowed);
  EXPECT_EQ(MachineFromSystem(-1, "a processor").coreKinds, order.kinds);
}

}  // namespace
}  // namespace orv::cli
