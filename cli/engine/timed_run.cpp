#include "cli/engine/timed_run.h"

#include <algorithm>
#include <cmath>

namespace orv::cli {

TimedRun MeasureRun(RunEngine& engine, int passes) {
  RunSums sums(passes);
  engine.RunPasses(0, passes);
  for (int i = 0; i < passes * SceneCount; ++i) {
    const SceneOutcome scene = engine.Outcome(i);
    sums.At(scene.pass, scene.scene) = scene.sum;
  }
  return {engine.LastJobNanoseconds(), std::move(sums), engine.LastJobTimes()};
}

void WarmUp(RunEngine& engine, int passes) { engine.RunPasses(RunEngine::UntimedPass, passes); }

int PassesForMinimumTime(RunEngine& engine, int passes, std::chrono::nanoseconds minTime) {
  if (minTime.count() <= 0) return passes;
  for (;;) {
    engine.RunPasses(RunEngine::UntimedPass, passes);
    const std::chrono::nanoseconds took(engine.LastJobNanoseconds());
    if (took >= minTime) return passes;
    // A little over the passes that would last minTime at this speed, and
    // at most ten times as many as this run's.
    const double ratio = took.count() > 0 ? static_cast<double>(minTime.count()) / static_cast<double>(took.count()) : 10;
    const double more = std::ceil(passes * std::min(10.0, ratio * 1.2));
    passes = static_cast<int>(std::min<double>(more, 1 << 20));
  }
}

}  // namespace orv::cli
