/*
 * Measures the same passes at rising worker counts, with a new RunEngine for each count. A pass is
 * one job, timed from outside, and its scene sums are compared with ExpectedSceneSum once the job
 * is over. A stop, or a count at which fewer workers started than asked, ends the loop;
 * CompleteScalingRuns then derives speeds and ratios, with the first complete run as the base.
 */
#include "cli/engine/scaling_run.h"

#include <algorithm>
#include <chrono>

#include "cli/engine/run_engine.h"
#include "cli/engine/speed.h"
#include "cli/engine/statistics.h"

namespace orv::cli {

std::vector<int> ScalingThreadCounts(int processors, const std::vector<OrderMark>& marks) {
  std::vector<int> counts;
  for (int n = 1; n < processors; n *= 2) counts.push_back(n);
  if (processors >= 1) counts.push_back(processors);
  for (const OrderMark& mark : marks) {
    // A mark at 1 would give a count of 0. For 8 processors a mark at 7 adds 6, and one at 5 adds
    // 4 a second time, which the unique below removes.
    if (mark.threads > 1 && mark.threads <= processors) counts.push_back(mark.threads - 1);
  }
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

BenchmarkResult RunScaling(const ScalingPlan& plan, const ScalingListener& listener, const std::atomic<bool>& stop) {
  using Clock = std::chrono::steady_clock;
  const KernelId kernel = plan.context.kernel;
  const int passes = plan.context.passes;
  BenchmarkResult result;
  result.context = plan.context;
  const std::vector<int> counts = ScalingThreadCounts(plan.context.threads, plan.context.orderMarks);
  int passNumber = 0;  // across all counts, so that a planted fault picks one pass of one count
  for (size_t c = 0; c < counts.size() && !stop.load(); ++c) {
    const int threads = counts[c];
    EngineSetup setup;
    setup.kernel = kernel;
    setup.threads = threads;
    if (!plan.processors.empty()) {
      setup.processors.assign(plan.processors.begin(),
                              plan.processors.begin() + std::min(plan.processors.size(), static_cast<size_t>(threads)));
    }
    setup.fault = plan.fault;
    RunEngine engine(setup);

    RunRecord run;
    // The workers that started: where the system lets no more start, the
    // run is of those, and no larger count is tried.
    run.threads = engine.Threads();
    // Untimed and unchecked; pass number -1 selects no planted fault.
    for (int w = 0; w < plan.context.warmupPasses && !stop.load(); ++w) engine.RunPass(-1, nullptr, &stop);
    double lastSpeed = 0;
    for (int p = 0; p < passes && !stop.load(); ++p, ++passNumber) {
      if (listener.progress) {
        listener.progress({run.threads, static_cast<int>(c) + 1, static_cast<int>(counts.size()), p + 1, passes,
                           lastSpeed});
      }
      uint64_t iterations = 0;
      const auto onScene = [&](const SceneOutcome& scene) {
        iterations += scene.sum;
        const uint32_t expected = ExpectedSceneSum(kernel, scene.scene);
        if (scene.sum != expected) {
          // The pass number counts on across the thread counts: with 3 passes each, the second
          // count's first pass is 3 and is reported as 4.
          WrongScene wrong{scene.pass + 1, scene.scene, expected, scene.sum, {}};
          if (listener.wrongScene) listener.wrongScene(wrong, run.threads);
          run.wrongScenes.push_back(wrong);
        }
      };
      const Clock::time_point start = Clock::now();
      const int rendered = engine.RunPass(passNumber, onScene, &stop);
      const Clock::duration time = Clock::now() - start;
      run.nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(time).count();
      // A pass cut short still adds its time and its whole scenes' iterations here, but gets no
      // pass speed, which leaves the run incomplete.
      run.iterations += iterations;
      run.workers += engine.LastJobTimes();
      if (rendered < SceneCount) break;
      lastSpeed = MillionsPerSecond(iterations, time);
      run.passSpeeds.push_back(lastSpeed);
    }
    run.complete = static_cast<int>(run.passSpeeds.size()) == passes;
    // Settled here because run is moved from on the next line.
    const bool last = !run.complete || run.threads < threads;
    result.runs.push_back(std::move(run));
    if (last) break;
  }
  CompleteScalingRuns(result.runs);
  return result;
}

void CompleteScalingRuns(std::vector<RunRecord>& runs) {
  const RunRecord* single = nullptr;
  for (RunRecord& run : runs) {
    // An incomplete run keeps its speed, speedUp and efficiency as they were and cannot be the
    // base.
    if (!run.complete) continue;
    run.speed = Median(run.passSpeeds);
    if (!single) single = &run;
  }
  if (!single) return;
  // Divided by the base's own threads, so a base on 2 threads gets a speed-up of 2. With 100 on 1
  // thread and 360 on 4, the second run has a speed-up of 3.6 and an efficiency of 0.9.
  const double perThread = single->speed / single->threads;
  for (RunRecord& run : runs) {
    if (!run.complete) continue;
    run.speedUp = perThread > 0 ? run.speed / perThread : 0;
    run.efficiency = run.threads > 0 ? run.speedUp / run.threads : 0;
  }
}

}  // namespace orv::cli
