#include "cli/engine/scaling_run.h"

#include <chrono>

#include "cli/engine/run_engine.h"
#include "cli/engine/speed.h"

namespace orv::cli {

std::vector<int> ScalingThreadCounts(int processors) {
  std::vector<int> counts;
  for (int n = 1; n < processors; n *= 2) counts.push_back(n);
  if (processors >= 1) counts.push_back(processors);
  return counts;
}

ScalingOutcome RunScaling(const ScalingPlan& plan, const ScalingListener& listener, const std::atomic<bool>& stop) {
  using Clock = std::chrono::steady_clock;
  ScalingOutcome outcome;
  const std::vector<int> counts = ScalingThreadCounts(static_cast<int>(plan.processors.size()));
  int passNumber = 0;  // across all counts, so that a planted fault picks one pass of one count
  for (size_t c = 0; c < counts.size() && !stop.load(); ++c) {
    const int threads = counts[c];
    EngineSetup setup;
    setup.kernel = plan.kernel;
    setup.threads = threads;
    setup.processors.assign(plan.processors.begin(), plan.processors.begin() + threads);
    setup.fault = plan.fault;
    RunEngine engine(setup);

    ScalingRow row;
    // The workers that started: where the system lets no more start, the
    // row is of those, and no larger count is tried.
    row.threads = engine.Threads();
    double lastSpeed = 0;
    for (int p = 0; p < plan.passes && !stop.load(); ++p, ++passNumber) {
      if (listener.progress) {
        listener.progress({row.threads, static_cast<int>(c) + 1, static_cast<int>(counts.size()), p + 1, plan.passes,
                           lastSpeed});
      }
      uint64_t iterations = 0;
      const auto onScene = [&](const SceneOutcome& scene) {
        iterations += scene.sum;
        const uint32_t expected = ExpectedSceneSum(plan.kernel, scene.scene);
        if (scene.sum != expected) {
          SceneMismatch mismatch{scene.pass + 1, scene.scene, expected, scene.sum, {}};
          if (listener.mismatch) listener.mismatch(mismatch, row.threads);
          outcome.mismatches.push_back(mismatch);
        }
      };
      const Clock::time_point start = Clock::now();
      const int rendered = engine.RunPass(passNumber, onScene, &stop);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (rendered < SceneCount) break;
      lastSpeed = MillionsPerSecond(iterations, seconds);
      row.passSpeeds.push_back(lastSpeed);
    }
    if (static_cast<int>(row.passSpeeds.size()) < plan.passes) break;
    const bool fewer = row.threads < threads;
    outcome.rows.push_back(std::move(row));
    if (fewer) break;
  }
  return outcome;
}

}  // namespace orv::cli
