// Linux: each processor's kind from /sys (core_kinds_files.h: Intel's hybrid
// PMU lists, the ARM parts, cpu_capacity, the CPPC rankings and the cpufreq
// maxima). Where a hybrid x86 part's PMU lists are absent (kernels before
// 5.13, or a system without perf events), CPUID's core type is asked of each
// allowed processor with the calling thread bound to it; a processor the
// process may not use cannot be asked and keeps no hybrid type, so that, with
// a narrower affinity, the kinds are not told apart by it.
#include <algorithm>
#include <set>

#include "cli/host/core_kinds.h"
#include "cli/host/core_kinds_files.h"
#include "cli/host/processor.h"
#include "cli/host/thread_binding.h"

namespace orv::cli {

std::vector<ProcessorKindFacts> ReadProcessorKindFacts(const std::vector<int>& allowed) {
  std::vector<ProcessorKindFacts> facts = ProcessorKindFactsFromFiles("/");
  const bool typed = std::any_of(facts.begin(), facts.end(),
                                 [](const ProcessorKindFacts& f) { return f.hybridType.has_value(); });
  if (typed || !ProcessorIsHybrid()) return facts;
  const std::set<int> mayUse(allowed.begin(), allowed.end());
  for (ProcessorKindFacts& f : facts) {
    if (mayUse.count(f.processor) == 0) continue;
    const TemporaryBinding binding(f.processor);
    if (binding.Bound()) f.hybridType = CoreTypeOfThisProcessor();
  }
  return facts;
}

ProcessorOrder ReadProcessorOrder(const std::vector<int>& allowed, const std::string& allAlikeName) {
  return ProcessorOrderOf(ReadProcessorKindFacts(allowed), allowed, allAlikeName);
}

}  // namespace orv::cli
