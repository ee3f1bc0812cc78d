#include "cli/command/plan.h"

#include <algorithm>
#include <optional>

#include "cli/command/kernel_option.h"
#include "cli/engine/planted_fault.h"
#include "cli/host/core_kinds.h"
#include "cli/host/machine.h"
#include "cli/host/processor.h"
#include "cli/host/processor_budget.h"
#include "core/instruction_sets.h"

namespace orv::cli {
namespace {

// What every plan starts from, into its context: the command and version,
// the kernel, the quota and the threads this process gets by default, and
// the threads asked for (by default those). Returns the processors of the
// affinity mask in the order a run takes them, with the kinds of core (the
// fastest kind first, one processor a core before the SMT siblings).
ProcessorOrder SettleContext(ResultContext& context, const std::string& command, const std::string& kernel,
                             std::optional<int> threads, const std::string& version) {
  context.command = command;
  context.version = version;
  context.kernel = ChooseKernel(kernel);
  ProcessorOrder order = ReadProcessorOrder(AffinityProcessors(), ProcessorBrand());
  const std::optional<CpuQuota> quota = ReadCpuQuota();
  if (quota) context.quotaProcessors = quota->Processors();
  context.availableProcessors = DefaultThreads(static_cast<int>(order.processors.size()), quota);
  context.threads = threads.value_or(context.availableProcessors);
  return order;
}



// A stress test or a scaling measurement is one run: a planted fault of run 1
// is planted in it.
std::optional<RowFault> PlantedFaultOfOneRun() {
  const std::optional<PlantedFault> planted = PlantedFaultOfThisBuild();
  if (planted && planted->run == 1) return planted->row;
  return std::nullopt;
}

}  // namespace

RunPlan RunPlanOf(const RunOptions& options, const std::string& version) {
  RunPlan plan;
  const ProcessorOrder order = SettleContext(plan.context, "run", options.kernel, options.threads, version);
  plan.processors = order.processors;
  plan.context.passes = options.passes;
  plan.context.minTime = options.minTime;
  plan.context.warmupPasses = options.warmup;
  plan.runs = options.runs;
  plan.oneCore = !options.threads;
  // The first processor of each kind in the order, the fastest kind first.
  if (plan.oneCore) plan.oneCoreTargets = FirstOfEachKind(order.kinds, order.processors);
  plan.fault = PlantedFaultOfThisBuild();
  return plan;
}

StressPlan StressPlanOf(const StressOptions& options, const std::string& version) {
  StressPlan plan;
  plan.processors = SettleContext(plan.context, "stress", options.kernel, options.threads, version).processors;
  plan.context.duration = options.duration;
  plan.fault = PlantedFaultOfOneRun();
  return plan;
}

ScalingPlan ScalingPlanOf(const ScalingOptions& options, const std::string& version) {
  ScalingPlan plan;
  ProcessorOrder order = SettleContext(plan.context, "scaling", options.kernel, std::nullopt, version);
  plan.processors = order.processors;
  // One thread a processor, as many as the budget allows; without an
  // affinity mask, one unbound worker.
  const int allowed = static_cast<int>(plan.processors.size());
  plan.context.threads = std::max(1, std::min(allowed, plan.context.availableProcessors));
  if (!plan.processors.empty()) {
    plan.context.processorOrder.assign(plan.processors.begin(), plan.processors.begin() + plan.context.threads);
  }
  for (const OrderMark& mark : order.marks) {
    if (mark.threads <= plan.context.threads) plan.context.orderMarks.push_back(mark);
  }
  plan.context.passes = options.passes;
  plan.context.warmupPasses = options.warmup;
  plan.fault = PlantedFaultOfOneRun();
  return plan;
}

void ReadMachineBeforeRuns(ResultContext& context, const std::vector<int>& processors) {
  context.machine = MachineBeforeRuns(processors, context.quotaProcessors,
                                      InstructionSetText(context.kernel, ProcessorInstructionSets), context.version);
  context.processor = context.machine.brand;
}

}  // namespace orv::cli
