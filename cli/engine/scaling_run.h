// The scaling measurement: the same passes at 1, 2, 4, ... threads and at
// every processor the run may use, workers bound one to a processor, each
// pass's speed measured; every scene checked against its known sum.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "cli/engine/kernel_table.h"
#include "cli/engine/validation.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

// 1, 2, 4, ... below processors, then processors itself: 1, 2, 4, 8, 15 for 15.
std::vector<int> ScalingThreadCounts(int processors);

struct ScalingPlan {
  KernelId kernel = KernelId::SixLane;
  int passes = 3;               // per thread count
  std::vector<int> processors;  // those the run may use; n threads take the first n
  std::optional<RowFault> fault;  // a count to make wrong, for tests (pass numbers count on across thread counts)
};

struct ScalingRow {
  int threads = 0;
  std::vector<double> passSpeeds;  // million iterations per second, one per pass
  double speed = 0;                // their median
  double speedUp = 0;              // speed over the one-thread row's
  double efficiency = 0;           // speedUp over threads, 1.0 for perfect scaling
};

struct ScalingOutcome {
  std::vector<ScalingRow> rows;  // one per thread count measured in full; passSpeeds alone filled
  std::vector<SceneMismatch> mismatches;
};

// Where a scaling measurement stands: at a pass about to start.
struct ScalingProgress {
  int threads = 0;
  int count = 0;        // which thread count, from 1
  int counts = 0;       // of how many
  int pass = 0;         // from 1
  int passes = 0;       // of how many
  double lastSpeed = 0;  // of the pass before at this count; 0: none yet
};

// What a scaling measurement tells while it runs: each pass as it starts,
// and each wrong scene with the thread count it was seen at. Either may be
// empty.
struct ScalingListener {
  std::function<void(const ScalingProgress&)> progress;
  std::function<void(const SceneMismatch&, int threads)> mismatch;
};

// Runs the measurement, telling the listener as it goes; stop is read after
// every scene and ends it there.
ScalingOutcome RunScaling(const ScalingPlan& plan, const ScalingListener& listener, const std::atomic<bool>& stop);

}  // namespace orv::cli
