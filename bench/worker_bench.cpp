// One worker through one pass of the eight scenes, as orvmark's workers ran
// it up to 0.53 (RenderRows, core/row_worker.h: a scene at a time, its
// counter and sum set for each) and as they run it now (RenderPieces,
// cli/engine/job_worker.h: the pass as one job, rows claimed across scenes,
// each scene into its own frame). The same kernel in both; the difference is
// the worker's own cost, what the one-core figure sees. In pixel-iterations
// per second. Built where the AVX kernels are (x86-64).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>

#include "cli/engine/job_worker.h"
#include "core/row_worker.h"
#include "core/scenes.h"
#include "kernels/kernel_choice.h"
#include "kernels/portable_kernel.h"
#include "kernels/avx2_kernel.h"
#include "kernels/six_lane_beside_avx.h"

namespace orv {
namespace {

constexpr size_t FramePixels = static_cast<size_t>(FrameWidth) * FrameHeight;

bool Runs(benchmark::State& state, KernelId kernel) {
  if (KernelRuns(kernel, ProcessorInstructionSets)) return true;
  state.SkipWithError("this processor lacks the kernel's instruction set");
  return false;
}

void ReportRate(benchmark::State& state, uint64_t pixelIterations) {
  state.counters["pixel_iterations"] =
      benchmark::Counter(static_cast<double>(pixelIterations), benchmark::Counter::kIsRate);
}

template <RowKernelBinding Binding>
void SceneAtATime(benchmark::State& state, KernelId kernel) {
  if (!Runs(state, kernel)) return;
  BuildColourTable();
  const std::unique_ptr<uint32_t[]> frame(new uint32_t[FramePixels]());
  RunState run{0, 0, 0, {reinterpret_cast<uint8_t*>(frame.get()), FrameWidth * 4}};
  uint64_t iterations = 0;
  for (auto _ : state) {
    for (int scene = SceneCount - 1; scene >= 0; --scene) {
      run.SceneIndex = scene;
      run.RowCounter.store(0);  // one worker: row 0 by its index, then the counter
      run.PassTotal.store(0);
      RenderRows<Binding>(run, 0);
      iterations += run.PassTotal.load();
    }
  }
  ReportRate(state, iterations);
}

template <RowKernelBinding Binding>
void PassAsOneJob(benchmark::State& state, KernelId kernel) {
  if (!Runs(state, kernel)) return;
  BuildColourTable();
  const std::unique_ptr<uint32_t[]> frames(new uint32_t[FramePixels * SceneCount]());
  FrameTargetView views[SceneCount];
  for (int s = 0; s < SceneCount; ++s) {
    views[s] = {reinterpret_cast<uint8_t*>(frames.get() + static_cast<size_t>(s) * FramePixels), FrameWidth * 4};
  }
  cli::JobScene scenes[SceneCount];
  std::atomic<int64_t> next{0};
  std::atomic<bool> closed{false};
  cli::WorkerSpan span;
  const cli::JobWork work{scenes, SceneCount, &next, views, nullptr, cli::NoDeadline, &closed, &span};
  uint64_t iterations = 0;
  for (auto _ : state) {
    for (int i = 0; i < SceneCount; ++i) {
      scenes[i].pass = 0;
      scenes[i].scene = SceneCount - 1 - i;
      scenes[i].faultCy = NAN;
      scenes[i].sum.store(0);
      scenes[i].rowsDone.store(0);
    }
    next.store(1);  // one worker: piece 0 by its index, then the counter
    cli::RenderPieces<Binding>(work, 0);
    for (const cli::JobScene& s : scenes) iterations += s.sum.load();
  }
  ReportRate(state, iterations);
}

void PortableSceneAtATime(benchmark::State& state) { SceneAtATime<PortableWorkerBinding>(state, KernelId::Portable); }
void PortablePassAsOneJob(benchmark::State& state) { PassAsOneJob<PortableWorkerBinding>(state, KernelId::Portable); }
BENCHMARK(PortableSceneAtATime)->Unit(benchmark::kMillisecond);
BENCHMARK(PortablePassAsOneJob)->Unit(benchmark::kMillisecond);

void Avx2SceneAtATime(benchmark::State& state) { SceneAtATime<Avx2WorkerBinding>(state, KernelId::Avx2); }
void Avx2PassAsOneJob(benchmark::State& state) { PassAsOneJob<Avx2WorkerBinding>(state, KernelId::Avx2); }
void SixLaneSceneAtATime(benchmark::State& state) {
  SceneAtATime<SixLaneBesideAvxWorkerBinding>(state, KernelId::SixLane);
}
void SixLanePassAsOneJob(benchmark::State& state) {
  PassAsOneJob<SixLaneBesideAvxWorkerBinding>(state, KernelId::SixLane);
}
BENCHMARK(Avx2SceneAtATime)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx2PassAsOneJob)->Unit(benchmark::kMillisecond);
BENCHMARK(SixLaneSceneAtATime)->Unit(benchmark::kMillisecond);
BENCHMARK(SixLanePassAsOneJob)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
