// Speed of the vector kernels of 64-bit ARM (NEON, SVE) beside the portable
// kernel's benchmark, in pixel-iterations per second, with the templates of
// kernel_bench_body.h:
//  - on one core: every tenth row of each scene and of all eight together;
//    the never-escaping row; the steady state of the kernel's steps on K
//    vectors that never escape (the bound of the design on this processor;
//    K = 2, 4, 6, 8); the pass with K vectors in flight instead of the
//    kernel's four; and the pass through RenderRows against the best steady
//    state timed beside it (PassAgainstSteadyState);
//  - on every allowed processor at once.
// Both kernels take four vectors, chosen from the pipelines of Neoverse N1,
// V1 and V2 (the reasons are in neon_kernel.cpp and sve_kernel.cpp): the
// steady-state and pass-with-K tables are there to check that choice on real
// hardware. Under qemu the benchmark runs, as a check that it works, but its
// figures are the emulator's and say nothing of a processor's speed.
// A kernel the processor lacks (SVE) is skipped with an error.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/lanes_aarch64.h"
#include "bench/kernel_bench_body.h"
#include "kernels/neon_kernel.h"
#include "kernels/sve_kernel.h"

namespace orv {
namespace {

// The kernel's row with `vectors` vectors in flight.
void NeonRowWith(int vectors, double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  OneRow one{cy, rowBuffer, false};
  NeonRowsWith(vectors, NeonConstants{x0, pixelStep, doubling}, OneRowLoop(one));
}
void SveRowWith(int vectors, double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  OneRow one{cy, rowBuffer, false};
  SveRowsWith(vectors, SveConstants{x0, pixelStep, doubling}, OneRowLoop(one));
}

void NeonSceneRows(benchmark::State& state) { SceneRowsOf<NeonWorkerBinding>(state, KernelId::Neon); }
void SveSceneRows(benchmark::State& state) { SceneRowsOf<SveWorkerBinding>(state, KernelId::Sve); }
void NeonNeverEscaping(benchmark::State& state) { NeverEscapingOf<NeonWorkerBinding>(state, KernelId::Neon); }
void SveNeverEscaping(benchmark::State& state) { NeverEscapingOf<SveWorkerBinding>(state, KernelId::Sve); }
void NeonSteadyState(benchmark::State& state) { SteadyStateOf(state, KernelId::Neon, arm_bench::NeonSteadyState); }
void SveSteadyState(benchmark::State& state) { SteadyStateOf(state, KernelId::Sve, arm_bench::SveSteadyState); }
void NeonPassWithVectors(benchmark::State& state) { PassWithVectorsOf(state, KernelId::Neon, NeonRowWith); }
void SvePassWithVectors(benchmark::State& state) { PassWithVectorsOf(state, KernelId::Sve, SveRowWith); }
void NeonPassAgainstSteadyState(benchmark::State& state) {
  PassAgainstSteadyStateOf<NeonWorkerBinding>(state, KernelId::Neon, arm_bench::NeonSteadyState);
}
void SvePassAgainstSteadyState(benchmark::State& state) {
  PassAgainstSteadyStateOf<SveWorkerBinding>(state, KernelId::Sve, arm_bench::SveSteadyState);
}
void NeonAllCores(benchmark::State& state) { AllCoresOf<NeonWorkerBinding>(state, KernelId::Neon); }
void SveAllCores(benchmark::State& state) { AllCoresOf<SveWorkerBinding>(state, KernelId::Sve); }

// Scene argument 8: all eight scenes, the pass.
#define ORVMARK_SCENES ->ArgName("scene")->DenseRange(0, AllScenes)->Unit(benchmark::kMillisecond)
BENCHMARK(NeonSceneRows) ORVMARK_SCENES;
BENCHMARK(SveSceneRows) ORVMARK_SCENES;
#undef ORVMARK_SCENES
BENCHMARK(NeonNeverEscaping)->Unit(benchmark::kMillisecond);
BENCHMARK(SveNeverEscaping)->Unit(benchmark::kMillisecond);
BENCHMARK(NeonSteadyState)->ArgName("K")->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(SveSteadyState)->ArgName("K")->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(NeonPassWithVectors)->ArgName("K")->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(SvePassWithVectors)->ArgName("K")->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(NeonPassAgainstSteadyState)->Unit(benchmark::kMillisecond);
BENCHMARK(SvePassAgainstSteadyState)->Unit(benchmark::kMillisecond);
BENCHMARK(NeonAllCores)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SveAllCores)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
