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
  return {engine.LastJobNanoseconds(), std::move(sums), engine.LastJobTimes(), engine.LastJobIterationsByProcessor()};
}

void WarmUp(RunEngine& engine, int passes) { engine.RunPasses(RunEngine::UntimedPass, passes); }

int PassesForMinimumTime(RunEngine& engine, int passes, std::chrono::nanoseconds minTime) {
  return PassesForMinimumTime(
      [&engine](int count) {
        engine.RunPasses(RunEngine::UntimedPass, count);
        return std::chrono::nanoseconds(engine.LastJobNanoseconds());
      },
      passes, minTime);
}

int PassesForMinimumTime(const std::function<std::chrono::nanoseconds(int passes)>& runPasses, int passes,
                         std::chrono::nanoseconds minTime) {
  if (minTime.count() <= 0) return passes;
  // A tenth more than asked for: the timed runs' speed differs a little from
  // the sizing run's.
  const std::chrono::nanoseconds target = minTime + minTime / 10;
  for (;;) {
    const std::chrono::nanoseconds took = runPasses(passes);
    if (took >= target) return passes;
    // A fifth over the passes that would last the target at this speed, and
    // at most ten times as many as this run's.
    const double ratio =
        took.count() > 0 ? static_cast<double>(target.count()) / static_cast<double>(took.count()) : 10;
    const double more = std::ceil(passes * std::min(10.0, ratio * 1.2));
    if (more >= MostPasses) return MostPasses;
    passes = static_cast<int>(more);
  }
}

}  // namespace orv::cli
