/*
 * Measures the same passes at growing thread counts, with a new RunEngine for each count. Within a
 * count the warm-up comes first, then each timed pass adds its time and iterations to one
 * RunRecord, while the scene callback checks every sum. The stop flag is read between counts,
 * passes and scenes, and what was measured until then is kept.
 */
#include "cli/engine/scaling_run.h"

#include <chrono>

#include "cli/engine/run_engine.h"
#include "cli/engine/speed.h"

namespace orv::cli {

std::vector<int> ScalingThreadCounts(int processors) {
  std::vector<int> counts;
  // The strict comparison keeps a power of two from being listed twice: 8 processors give 1, 2, 4
  // here and 8 below, and 6 give 1, 2, 4 and then 6.
  for (int n = 1; n < processors; n *= 2) counts.push_back(n);
  if (processors >= 1) counts.push_back(processors);
  return counts;
}

BenchmarkResult RunScaling(const ScalingPlan& plan, const ScalingListener& listener, const std::atomic<bool>& stop) {
  using Clock = std::chrono::steady_clock;
  BenchmarkResult result;
  const std::vector<int> counts = ScalingThreadCounts(static_cast<int>(plan.processors.size()));
  int passNumber = 0;  // across all counts, so that a planted fault picks one pass of one count
  for (size_t c = 0; c < counts.size() && !stop.load(); ++c) {
    const int threads = counts[c];
    EngineSetup setup;
    setup.kernel = plan.kernel;
    setup.threads = threads;
    // No count exceeds the number of processors, so the range stays inside the list.
    setup.processors.assign(plan.processors.begin(), plan.processors.begin() + threads);
    setup.fault = plan.fault;
    RunEngine engine(setup);

    RunRecord run;
    // The workers that started: where the system lets no more start, the
    // run is of those, and no larger count is tried.
    run.threads = engine.Threads();
    // Untimed and unchecked; pass number -1 selects no planted fault.
    for (int w = 0; w < plan.warmup && !stop.load(); ++w) engine.RunPass(-1, nullptr, &stop);
    double lastSpeed = 0;
    for (int p = 0; p < plan.passes && !stop.load(); ++p, ++passNumber) {
      if (listener.progress) {
        listener.progress({run.threads, static_cast<int>(c) + 1, static_cast<int>(counts.size()), p + 1, plan.passes,
                           lastSpeed});
      }
      uint64_t iterations = 0;
      const auto onScene = [&](const SceneOutcome& scene) {
        iterations += scene.sum;
        const uint32_t expected = ExpectedSceneSum(plan.kernel, scene.scene);
        if (scene.sum != expected) {
          // Passes are told from 1 and count on across thread counts: with 3 passes each, the
          // first at two threads has passNumber 3 and is told as 4.
          SceneMismatch mismatch{scene.pass + 1, scene.scene, expected, scene.sum, {}};
          if (listener.mismatch) listener.mismatch(mismatch, run.threads);
          run.wrongScenes.push_back(mismatch);
        }
      };
      const Clock::time_point start = Clock::now();
      const int rendered = engine.RunPass(passNumber, onScene, &stop);
      const Clock::duration time = Clock::now() - start;
      run.nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(time).count();
      run.iterations += iterations;
      // A pass cut short keeps its time and iterations in the run but gives no speed, which is
      // what leaves the run incomplete below.
      if (rendered < SceneCount) break;
      lastSpeed = MillionsPerSecond(iterations, time);
      run.passSpeeds.push_back(lastSpeed);
    }
    run.complete = static_cast<int>(run.passSpeeds.size()) == plan.passes;
    // Worked out before run is moved into the result.
    const bool last = !run.complete || run.threads < threads;
    result.runs.push_back(std::move(run));
    if (last) break;
  }
  return result;
}

}  // namespace orv::cli
