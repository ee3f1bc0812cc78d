// Linux: the machine's facts from the system's own /proc and /sys, and the
// core kinds as the runs' order has them (with CPUID's core types where the
// files tell none).
#include "cli/host/core_kinds.h"
#include "cli/host/machine_files.h"
#include "cli/host/machine_source.h"
#include "cli/host/processor_budget.h"

namespace orv::cli {

MachineFacts MachineFromSystem(int processor, const std::string& allAlikeName) {
  MachineFacts facts = MachineFromFiles("/", processor, allAlikeName);
  facts.coreKinds = ReadProcessorOrder(AffinityProcessors(), allAlikeName).kinds;
  return facts;
}

}  // namespace orv::cli
