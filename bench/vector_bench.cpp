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
//    AVX-512 also one row at a time, RowByRowPassAgainstSteadyState);
//  - on every allowed processor at once: one thread pinned to each runs the
//    pass's rows, reporting the total rate and the rate per core.
// A kernel whose instruction set the processor lacks is skipped with an error.
// The templates are those of kernel_bench_body.h.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/kernel_bench_body.h"
#include "bench/wide_lanes.h"
#include "kernels/avx2_kernel.h"
#include "kernels/avx512_kernel.h"
#include "kernels/six_lane_kernel.h"

namespace orv {
namespace {

void Avx512RowWith(int vectors, double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  Avx512KernelWith(vectors, Avx512Constants{x0, pixelStep, doubling}, cy, rowBuffer);
}

void Avx2SceneRows(benchmark::State& state) { SceneRowsOf<Avx2WorkerBinding>(state, KernelId::Avx2); }
void Avx512SceneRows(benchmark::State& state) { SceneRowsOf<Avx512WorkerBinding>(state, KernelId::Avx512); }
void SixLaneRows(benchmark::State& state) { SceneRowsOf<SixLaneWorkerBinding>(state, KernelId::SixLane); }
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
void Avx2AllCores(benchmark::State& state) { AllCoresOf<Avx2WorkerBinding>(state, KernelId::Avx2); }
void Avx512AllCores(benchmark::State& state) { AllCoresOf<Avx512WorkerBinding>(state, KernelId::Avx512); }
void SixLaneAllCores(benchmark::State& state) { AllCoresOf<SixLaneWorkerBinding>(state, KernelId::SixLane); }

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
BENCHMARK(Avx2AllCores)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Avx512AllCores)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SixLaneAllCores)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
