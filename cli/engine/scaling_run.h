// The scaling measurement: the same passes at 1, 2, 4, ... threads and at
// every processor the run may use, workers bound one to a processor, each
// pass's speed measured; every scene checked against its known sum.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "cli/engine/kernel_table.h"
#include "cli/engine/result.h"
#include "cli/engine/validation.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

// 1, 2, 4, ... below processors, then processors itself: 1, 2, 4, 8, 15 for
// 15; and before each mark of the order at or below processors the count
// just before it (every processor of a kind, or every core before the SMT
// siblings): 1, 2, 4, 6, 8 for 8 with the second kind from the 7th.
std::vector<int> ScalingThreadCounts(int processors, const std::vector<OrderMark>& marks = {});

struct ScalingPlan {
  // The result's head as the command settled it; the engine reads the
  // kernel, the most threads to measure (threads: 1, 2, 4, ... and that
  // many, one a processor), the passes at each thread count and the untimed
  // passes before them (warmupPasses) from it.
  ResultContext context;
  // The affinity mask's in the order taken (the fastest kind first, one a
  // core before the SMT siblings); n threads take the first n; empty: unbound.
  std::vector<int> processors;
  std::optional<RowFault> fault;  // a count to make wrong, for tests (pass numbers count on across thread counts)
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
  std::function<void(const WrongScene&, int threads)> wrongScene;
};

// Runs the measurement, telling the listener as it goes; stop is read after
// every scene and ends it there. The result holds a run for each thread count
// begun (the last one not complete when a stop ended it) with its threads,
// its passes' speeds, time and iterations and its wrong scenes, each complete
// one with its median, speed-up and efficiency (CompleteScalingRuns); the
// stop signal is the caller's.
BenchmarkResult RunScaling(const ScalingPlan& plan, const ScalingListener& listener, const std::atomic<bool>& stop);

// Fills speed, speedUp and efficiency of every complete run (a thread count)
// from its passSpeeds; the first is the one-thread run the others are
// compared with.
void CompleteScalingRuns(std::vector<RunRecord>& runs);

}  // namespace orv::cli
