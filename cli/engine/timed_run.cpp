#include "cli/engine/timed_run.h"

#include <chrono>

namespace orv::cli {

TimedRun MeasureRun(RunEngine& engine, int passes) {
  RunSums sums(passes);
  const auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < passes; ++pass) {
    for (int scene = SceneCount - 1; scene >= 0; --scene) sums.At(pass, scene) = engine.RunScene(pass, scene);
  }
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count(), std::move(sums)};
}

void WarmUp(RunEngine& engine, int passes) {
  // Pass numbers of a planted fault are 0 and more.
  constexpr int UntimedPass = -1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int scene = SceneCount - 1; scene >= 0; --scene) engine.RunScene(UntimedPass, scene);
  }
}

}  // namespace orv::cli
