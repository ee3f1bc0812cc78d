#include "cli/engine/scaling_run.h"

#include <chrono>
#include <cstdio>

#include "cli/engine/run_engine.h"
#include "cli/report/statistics.h"
#include "cli/engine/validation.h"

namespace orv::cli {

ScalingOutcome RunScaling(const ScalingPlan& plan, ProgressLine& progress, const std::atomic<bool>& stop) {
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
    row.threads = threads;
    double lastSpeed = 0;
    for (int p = 0; p < plan.passes && !stop.load(); ++p, ++passNumber) {
      char text[160];
      char speedText[48] = "";
      if (lastSpeed > 0) std::snprintf(speedText, sizeof speedText, " | %.1f M iterations/s", lastSpeed);
      std::snprintf(text, sizeof text, "scaling %d thread%s (%zu of %zu), pass %d of %d%s", threads,
                    threads == 1 ? "" : "s", c + 1, counts.size(), p + 1, plan.passes, speedText);
      progress.Update(text);
      uint64_t iterations = 0;
      const auto onScene = [&](const SceneOutcome& scene) {
        iterations += scene.sum;
        const uint32_t expected = ExpectedSceneSum(plan.kernel, scene.scene);
        if (scene.sum != expected) {
          SceneMismatch mismatch{scene.pass + 1, scene.scene, expected, scene.sum, {}};
          progress.Note(MismatchText(mismatch) + " (" + std::to_string(threads) + (threads == 1 ? " thread)" : " threads)"));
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
    outcome.rows.push_back(std::move(row));
  }
  outcome.stopped = stop.load() && outcome.rows.size() < counts.size();
  CompleteScalingRows(outcome.rows);
  progress.Finish();
  return outcome;
}

}  // namespace orv::cli
