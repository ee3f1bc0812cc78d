// One timed run of the benchmark on a RunEngine: passes of the scenes 7 down
// to 0 as one job, timed on a steady clock in nanoseconds from just before
// the job is handed to the workers to just after the last of them is done.
// Inside the timed span each worker costs two clock reads, each scene it
// renders an atomic add of its sum, and each piece a claim; the check comes
// afterwards.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

#include "cli/engine/result.h"
#include "cli/engine/run_engine.h"
#include "cli/engine/validation.h"

namespace orv::cli {

struct TimedRun {
  int64_t nanoseconds;
  RunSums sums;
  WorkerTimes workers;
  std::map<int, uint64_t> processorIterations;  // LastJobIterationsByProcessor
};

TimedRun MeasureRun(RunEngine& engine, int passes);

// Passes of the scenes 7 down to 0, neither timed nor checked, that bring
// the processors' clocks up and the workers' memory in before the timed
// runs. No planted fault is planted in them.
void WarmUp(RunEngine& engine, int passes);

// The most passes a least time raises a run to.
inline constexpr int MostPasses = 1 << 20;

// The passes a timed run needs to last at least minTime: passes at least,
// more where a run of them was shorter. Runs of the passes found so far,
// not in the result, until one lasts a tenth more than minTime (each of at
// most ten times the passes of the one before); none where minTime is zero.
// The timed runs of those passes may still be a little shorter, where the
// machine ran faster for them.
int PassesForMinimumTime(RunEngine& engine, int passes, std::chrono::nanoseconds minTime);
// The same with the runs made by runPasses, which returns how long a run of
// that many passes lasted.
int PassesForMinimumTime(const std::function<std::chrono::nanoseconds(int passes)>& runPasses, int passes,
                         std::chrono::nanoseconds minTime);

}  // namespace orv::cli
