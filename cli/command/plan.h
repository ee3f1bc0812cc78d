// What a command line asks of this process, as the engine's plan: the kernel
// it names, the processors of the affinity mask and the quota, the threads,
// the passes and warm-up, the planted fault of a test build, and the
// result's head (command, version). Each throws std::runtime_error with the
// reason of a refusal (a kernel unknown or not runnable here).
#pragma once

#include <string>
#include <vector>

#include "cli/command/options.h"
#include "cli/engine/run_series.h"
#include "cli/engine/scaling_run.h"
#include "cli/engine/stress_run.h"

namespace orv::cli {

// The timed runs: every processor's figure and, without --threads, the
// one-core figure after it.
RunPlan RunPlanOf(const RunOptions& options, const std::string& version);

StressPlan StressPlanOf(const StressOptions& options, const std::string& version);

// At most as many threads as the processor budget allows, each on a
// processor of its own: 1, 2, 4, ... and that many.
ScalingPlan ScalingPlanOf(const ScalingOptions& options, const std::string& version);

// The machine, read once before the first timed run (MachineBeforeRuns), into
// the context with its processor's brand.
void ReadMachineBeforeRuns(ResultContext& context, const std::vector<int>& processors);

}  // namespace orv::cli
