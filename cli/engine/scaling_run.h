// The scaling measurement: the same passes at 1, 2, 4, ... threads and at
// every processor the run may use, workers bound one to a processor, each
// count's speed the median of its passes; every scene checked against its
// known sum.
#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "cli/engine/kernel_table.h"
#include "cli/report/progress.h"
#include "cli/report/scaling_report.h"
#include "cli/report/stress_report.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

struct ScalingPlan {
  KernelId kernel = KernelId::SixLane;
  int passes = 3;               // per thread count
  std::vector<int> processors;  // those the run may use; n threads take the first n
  std::optional<RowFault> fault;  // a count to make wrong, for tests (pass numbers count on across thread counts)
};

struct ScalingOutcome {
  std::vector<ScalingRow> rows;  // one per thread count measured in full
  std::vector<SceneMismatch> mismatches;
  bool stopped = false;  // a stop was asked for before the last count was done
};

// Runs the measurement; stop is read after every scene and ends it there.
ScalingOutcome RunScaling(const ScalingPlan& plan, ProgressLine& progress, const std::atomic<bool>& stop);

}  // namespace orv::cli
