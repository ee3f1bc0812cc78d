#include "cli/command/plan.h"

#include <optional>

#include "cli/command/kernel_option.h"
#include "cli/engine/planted_fault.h"
#include "cli/host/machine.h"
#include "cli/host/processor_budget.h"

namespace orv::cli {
namespace {

// What every plan starts from: the command and version, the kernel, the
// processors of the affinity mask and the quota, and the threads this
// process gets by default.
struct Budget {
  ResultContext context;
  std::vector<int> processors;
};

Budget BudgetOf(const std::string& command, const std::string& kernel, const std::string& version) {
  Budget budget;
  ResultContext& context = budget.context;
  context.command = command;
  context.version = version;
  context.kernel = ChooseKernel(kernel);
  budget.processors = AffinityProcessors();
  const std::optional<CpuQuota> quota = ReadCpuQuota();
  if (quota) context.quotaProcessors = quota->Processors();
  context.availableProcessors = DefaultThreads(static_cast<int>(budget.processors.size()), quota);
  return budget;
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
  Budget budget = BudgetOf("run", options.kernel, version);
  RunPlan plan;
  plan.context = budget.context;
  plan.context.threads = options.threads.value_or(plan.context.availableProcessors);
  plan.context.passes = options.passes;
  plan.context.warmupPasses = options.warmup;
  plan.runs = options.runs;
  plan.processors = std::move(budget.processors);
  plan.oneCore = !options.threads;
  plan.fault = PlantedFaultOfThisBuild();
  return plan;
}

StressPlan StressPlanOf(const StressOptions& options, const std::string& version) {
  Budget budget = BudgetOf("stress", options.kernel, version);
  StressPlan plan;
  plan.context = budget.context;
  plan.context.threads = options.threads.value_or(plan.context.availableProcessors);
  plan.context.duration = options.duration;
  plan.processors = std::move(budget.processors);
  plan.fault = PlantedFaultOfOneRun();
  return plan;
}

ScalingPlan ScalingPlanOf(const ScalingOptions& options, const std::string& version) {
  Budget budget = BudgetOf("scaling", options.kernel, version);
  ScalingPlan plan;
  plan.context = budget.context;
  // Without an affinity mask, one unbound worker.
  const int allowed = static_cast<int>(budget.processors.size());
  plan.context.threads = std::max(1, std::min(allowed, plan.context.availableProcessors));
  plan.context.passes = options.passes;
  plan.context.warmupPasses = options.warmup;
  plan.processors = std::move(budget.processors);
  plan.fault = PlantedFaultOfOneRun();
  return plan;
}

void ReadMachineBeforeRuns(ResultContext& context, const std::vector<int>& processors) {
  context.machine = MachineBeforeRuns(processors, context.quotaProcessors, std::string(FactsOf(context.kernel).unit),
                                      context.version);
  context.processor = context.machine.brand;
}

}  // namespace orv::cli
