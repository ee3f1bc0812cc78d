// orvmark info's text: the processor and the machine as every result tells
// them, the instruction sets the kernels may use, every kernel of this
// architecture with whether it runs here, the one a run picks, and the
// processors, quota and default threads of this process, and where a run's
// one-core figures run: the first processor of each kind in that order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/host/machine.h"
#include "cli/host/processor_budget.h"
#include "core/instruction_sets.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

struct InfoFacts {
  std::string version;
  MachineFacts machine;  // its clock measured before, on the first processor of the order
  InstructionSets sets;
  // Of the affinity mask, in the order a run takes them: the fastest kind of
  // core first, one processor a core before the SMT siblings.
  std::vector<int> processors;
  std::optional<CpuQuota> quota;
  int defaultThreads = 1;
  KernelId autoKernel = KernelId::Portable;  // what --kernel auto picks
};

std::string InfoText(const InfoFacts& facts);

}  // namespace orv::cli
