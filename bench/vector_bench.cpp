// Speed of the wide vector kernels (AVX2, AVX-512) beside the six-lane SSE2
// kernel, in pixel-iterations per second (the sum of the escape counts
// computed, per second):
//  - on one core: every tenth row of each scene, and of all eight scenes
//    together (the work-weighted rate of a pass); the never-escaping row
//    (x0 = -0.5, PixelStep 1e-9, cy = 0); the steady state of the kernel's
//    step on K independent vectors that never escape, every m tested and
//    nothing refilled (the bound of the design on this processor; K = 2, 4,
//    6, 8); the kernel's pass with K vectors in flight instead of its own;
//    and, per kernel, the pass (every row of the eight scenes through
//    RenderRows) against the best steady state timed beside it
//    (PassAgainstSteadyState: the share of the bound the pass reaches; for
//    AVX-512 also one row at a time, RowByRowPassAgainstSteadyState); and
//    what an unpredictable branch costs in the AVX-512 kernel's step, empty
//    or refilling a lane (Avx512PlantedBranchCost);
//  - on every allowed processor at once: one thread pinned to each runs the
//    pass's rows, reporting the total rate and the rate per core.
// A kernel whose instruction set the processor lacks is skipped with an error.
// The templates are those of kernel_bench_body.h.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/kernel_bench_body.h"
#include "bench/lanes_x86.h"
#include "kernels/avx2_kernel.h"
#include "kernels/avx512_kernel.h"
#include "kernels/six_lane_beside_avx.h"

namespace orv {
namespace {

void Avx512RowWith(int vectors, double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  Avx512KernelWith(vectors, Avx512Constants{x0, pixelStep, doubling}, cy, rowBuffer);
}

void Avx2SceneRows(benchmark::State& state) { SceneRowsOf<Avx2WorkerBinding>(state, KernelId::Avx2); }
void Avx512SceneRows(benchmark::State& state) { SceneRowsOf<Avx512WorkerBinding>(state, KernelId::Avx512); }
void SixLaneRows(benchmark::State& state) { SceneRowsOf<SixLaneBesideAvxWorkerBinding>(state, KernelId::SixLane); }
void Avx2NeverEscaping(benchmark::State& state) { NeverEscapingOf<Avx2WorkerBinding>(state, KernelId::Avx2); }
void Avx512NeverEscaping(benchmark::State& state) { NeverEscapingOf<Avx512WorkerBinding>(state, KernelId::Avx512); }
void Avx2SteadyState(benchmark::State& state) {
  SteadyStateOf(state, KernelId::Avx2, wide_bench::Avx2SteadyState);
}
void Avx512SteadyState(benchmark::State& state) {
  SteadyStateOf(state, KernelId::Avx512, wide_bench::Avx512SteadyState);
}
void Avx2PassWithVectors(benchmark::State& state) {
  PassWithVectorsOf(state, KernelId::Avx2, wide_bench::Avx2RowWith);
}
void Avx512PassWithVectors(benchmark::State& state) {
  PassWithVectorsOf(state, KernelId::Avx512, Avx512RowWith);
}
void Avx2PassAgainstSteadyState(benchmark::State& state) {
  PassAgainstSteadyStateOf<Avx2WorkerBinding>(state, KernelId::Avx2, wide_bench::Avx2SteadyState);
}
void Avx512PassAgainstSteadyState(benchmark::State& state) {
  PassAgainstSteadyStateOf<Avx512WorkerBinding>(state, KernelId::Avx512, wide_bench::Avx512SteadyState);
}
// The AVX-512 kernel one row at a time, its lanes drained at each row's end.
void Avx512RowByRowPassAgainstSteadyState(benchmark::State& state) {
  PassAgainstSteadyStateOf<WideWorkerBinding<Avx512Kernel>>(state, KernelId::Avx512, wide_bench::Avx512SteadyState);
}
constexpr double Lanes512PerVector = 8;  // doubles in a zmm register

// What an unpredictable branch costs in the AVX-512 kernel's step, the
// kind its refills take about once a pixel: the step on eight vectors of
// never-escaping points with a branch per vector and step, timed in turn
// never taken and taken at random one time in 64 (as often as the refill
// branch in a pass), doing nothing (refill:0) or putting a new point into
// the vector as a refill does, by an expand that reads the table of cx
// (refill:1) or a register loaded from it (refill:2). Counters: both rates, the share of
// vector-steps that took the branch, and the nanoseconds each taken branch
// added.
void Avx512PlantedBranchCost(benchmark::State& state) {
  if (!Runs(state, KernelId::Avx512)) return;
  using Clock = std::chrono::steady_clock;
  using wide_bench::PlantedBranch;
  constexpr int32_t Steps = ImageSize * IterationLimit / 24;
  constexpr PlantedBranch Kinds[] = {PlantedBranch::TakenEmpty, PlantedBranch::TakenWithRefill,
                                     PlantedBranch::TakenWithRegisterRefill};
  const PlantedBranch taking = Kinds[state.range(0)];
  double done[2] = {}, seconds[2] = {};
  uint64_t taken = 0;
  for (auto _ : state) {
    for (int planted = 0; planted < 2; ++planted) {
      uint64_t count = 0;
      const auto start = Clock::now();
      const uint64_t iterations = wide_bench::Avx512PlantedBranchSteps(
          Steps, Doubling, planted == 1 ? taking : PlantedBranch::NeverTaken, &count);
      seconds[planted] += std::chrono::duration<double>(Clock::now() - start).count();
      if (iterations == 0) {
        state.SkipWithError("a never-escaping point escaped");
        return;
      }
      done[planted] += static_cast<double>(iterations);
      if (planted == 1) taken += count;
    }
  }
  // The same work both ways: the planted run's extra time over its branches taken.
  state.counters["never_taken"] = benchmark::Counter(done[0] / seconds[0]);
  state.counters["one_in_64"] = benchmark::Counter(done[1] / seconds[1]);
  state.counters["taken_share"] = static_cast<double>(taken) / (done[1] / Lanes512PerVector);
  state.counters["ns_per_taken"] = 1e9 * (seconds[1] - seconds[0] * done[1] / done[0]) / static_cast<double>(taken);
}
void Avx2AllCores(benchmark::State& state) { AllCoresOf<Avx2WorkerBinding>(state, KernelId::Avx2); }
void Avx512AllCores(benchmark::State& state) { AllCoresOf<Avx512WorkerBinding>(state, KernelId::Avx512); }
void SixLaneAllCores(benchmark::State& state) { AllCoresOf<SixLaneBesideAvxWorkerBinding>(state, KernelId::SixLane); }

// Scene argument 8: all eight scenes, the pass.
#define ORVMARK_SCENES ->ArgName("scene")->DenseRange(0, AllScenes)->Unit(benchmark::kMillisecond)
BENCHMARK(Avx2SceneRows) ORVMARK_SCENES;
BENCHMARK(Avx512SceneRows) ORVMARK_SCENES;
BENCHMARK(SixLaneRows) ORVMARK_SCENES;
#undef ORVMARK_SCENES
BENCHMARK(Avx2NeverEscaping)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx512NeverEscaping)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx2SteadyState)->ArgName("K")->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx512SteadyState)->ArgName("K")->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx2PassWithVectors)->ArgName("K")->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx512PassWithVectors)->ArgName("K")->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx2PassAgainstSteadyState)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx512PassAgainstSteadyState)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx512RowByRowPassAgainstSteadyState)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx512PlantedBranchCost)->ArgName("refill")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx2AllCores)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Avx512AllCores)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SixLaneAllCores)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
