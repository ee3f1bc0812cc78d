// One timed run of the benchmark on a RunEngine: passes of the scenes 7 down
// to 0, timed on a steady clock in nanoseconds from the start of the first
// scene to the end of the last. Inside the timed span each scene costs its
// job's two handshakes and one stored sum; the check comes afterwards.
#pragma once

#include <cstdint>

#include "cli/engine/run_engine.h"
#include "cli/engine/validation.h"

namespace orv::cli {

struct TimedRun {
  int64_t nanoseconds;
  RunSums sums;
};

TimedRun MeasureRun(RunEngine& engine, int passes);

// Passes of the scenes 7 down to 0, neither timed nor checked, that bring
// the processors' clocks up and the workers' memory in before the timed
// runs. No planted fault is planted in them.
void WarmUp(RunEngine& engine, int passes);

}  // namespace orv::cli
