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
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench/wide_lanes.h"
#include "core/instruction_sets.h"
#include "core/row_worker.h"
#include "core/scenes.h"
#include "kernels/avx2_kernel.h"
#include "kernels/avx512_kernel.h"
#include "kernels/kernel_choice.h"
#include "kernels/six_lane_kernel.h"

namespace orv {
namespace {

constexpr int RowStride = 10;      // every tenth row of a scene
constexpr int AllScenes = SceneCount;  // the scene argument that means all eight
constexpr double Lanes512PerVector = 8;  // doubles in a zmm register

void ReportRate(benchmark::State& state, uint64_t pixelIterations) {
  state.counters["pixel_iterations"] =
      benchmark::Counter(static_cast<double>(pixelIterations), benchmark::Counter::kIsRate);
}

// Skips the benchmark, with the reason, where the kernel cannot run.
bool Runs(benchmark::State& state, KernelId kernel) {
  if (KernelRuns(kernel, ProcessorInstructionSets)) return true;
  state.SkipWithError("this processor lacks the kernel's instruction set");
  return false;
}

// Every tenth row of one scene through a binding; the sum of the counts.
template <class Binding>
uint64_t SceneRows(int scene) {
  const Scene& s = SceneTable[scene];
  const double step = PixelStep(s);
  typename Binding::Constants constants;
  Binding::Prepare(constants, s.x0, step);
  alignas(64) std::array<uint32_t, ImageSize> row;
  uint64_t total = 0;
  for (int r = 0; r < ImageSize; r += RowStride) {
    row.fill(IterationLimit);
    Binding::Row(constants, PixelCoordinate(step, r, s.y0), row.data());
    for (uint32_t n : row) total += n;
  }
  return total;
}

// One scene's rows, or all eight scenes' (scene == AllScenes).
template <class Binding>
uint64_t Rows(int scene) {
  if (scene != AllScenes) return SceneRows<Binding>(scene);
  uint64_t total = 0;
  for (int s = 0; s < SceneCount; ++s) total += SceneRows<Binding>(s);
  return total;
}

// Every row of a scene through RenderRows on one worker, as a run's worker
// renders them (a kernel that runs the row loop itself runs it); the sum of
// the counts.
template <class Binding>
uint64_t WholeScene(int scene) {
  static std::vector<uint32_t> frame(static_cast<size_t>(FrameWidth) * FrameHeight);
  static RunState run;
  BuildColourTable();
  run.FrameTarget = FrameTargetView{reinterpret_cast<uint8_t*>(frame.data()), FrameWidth * 4};
  run.SceneIndex = scene;
  run.RowCounter.store(0);  // worker 0 renders row 0, then claims 1, 2, ...
  run.PassTotal.store(0);
  RenderRows<Binding>(run, 0);
  return run.PassTotal.load();
}

template <class Binding>
void SceneRowsOf(benchmark::State& state, KernelId kernel) {
  if (!Runs(state, kernel)) return;
  const int scene = static_cast<int>(state.range(0));
  uint64_t total = 0;
  for (auto _ : state) total += Rows<Binding>(scene);
  ReportRate(state, total);
}

constexpr double InsideX0 = -0.5;
constexpr double InsideStep = 1e-9;
constexpr double InsideCy = 0.0;

template <class Binding>
void NeverEscapingOf(benchmark::State& state, KernelId kernel) {
  if (!Runs(state, kernel)) return;
  typename Binding::Constants constants;
  Binding::Prepare(constants, InsideX0, InsideStep);
  alignas(64) std::array<uint32_t, ImageSize> row;
  uint64_t total = 0;
  for (auto _ : state) {
    row.fill(IterationLimit);
    Binding::Row(constants, InsideCy, row.data());
    for (uint32_t n : row) total += n;
  }
  ReportRate(state, total);
}

// The doubling constant handed in at run time, as the kernels take it.
double Doubling = 2.0;

using SteadyStateFunction = uint64_t (*)(int, int32_t, double);

void SteadyStateOf(benchmark::State& state, KernelId kernel, SteadyStateFunction run) {
  if (!Runs(state, kernel)) return;
  const int vectors = static_cast<int>(state.range(0));
  // As many steps as a row's worth of pixel-iterations on 24 lanes.
  constexpr int32_t Steps = ImageSize * IterationLimit / 24;
  uint64_t total = 0;
  for (auto _ : state) {
    const uint64_t done = run(vectors, Steps, Doubling);
    if (done == 0) {
      state.SkipWithError("a never-escaping point escaped");
      return;
    }
    total += done;
  }
  ReportRate(state, total);
}

// The kernel's row with `vectors` vectors in flight.
using RowWithFunction = void (*)(int vectors, double x0, double pixelStep, double doubling, double cy,
                                 uint32_t* rowBuffer);

void Avx512RowWith(int vectors, double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  Avx512KernelWith(vectors, Avx512Constants{x0, pixelStep, doubling}, cy, rowBuffer);
}

void PassWithVectorsOf(benchmark::State& state, KernelId kernel, RowWithFunction row) {
  if (!Runs(state, kernel)) return;
  const int vectors = static_cast<int>(state.range(0));
  alignas(64) std::array<uint32_t, ImageSize> buffer;
  uint64_t total = 0;
  for (auto _ : state) {
    for (int scene = 0; scene < SceneCount; ++scene) {
      const Scene& s = SceneTable[scene];
      const double step = PixelStep(s);
      for (int r = 0; r < ImageSize; r += RowStride) {
        buffer.fill(IterationLimit);
        row(vectors, s.x0, step, Doubling, PixelCoordinate(step, r, s.y0), buffer.data());
        for (uint32_t n : buffer) total += n;
      }
    }
  }
  ReportRate(state, total);
}

// The kernel's pass against the bound of its design, on the same core in
// the same run: each iteration times the pass (every row of the eight
// scenes through RenderRows on one worker), each scene followed by an
// eighth of the steady state's work on 2, 4, 6 and 8 vectors, so that both
// see the same load of a shared machine. Counters: the pass rate, the best
// steady state (and its K), and the pass as a percentage of it.
template <class Binding>
void PassAgainstSteadyStateOf(benchmark::State& state, KernelId kernel, SteadyStateFunction run) {
  if (!Runs(state, kernel)) return;
  using Clock = std::chrono::steady_clock;
  constexpr int32_t Steps = ImageSize * IterationLimit / 24 / SceneCount;
  constexpr int Counts = 4;  // K = 2, 4, 6, 8
  double passDone = 0, passSeconds = 0;
  std::array<double, Counts> steadyDone{}, steadySeconds{};
  for (auto _ : state) {
    for (int scene = 0; scene < SceneCount; ++scene) {
      const auto passStart = Clock::now();
      passDone += static_cast<double>(WholeScene<Binding>(scene));
      passSeconds += std::chrono::duration<double>(Clock::now() - passStart).count();
      for (int i = 0; i < Counts; ++i) {
        const auto steadyStart = Clock::now();
        const uint64_t done = run(2 * (i + 1), Steps, Doubling);
        steadySeconds[i] += std::chrono::duration<double>(Clock::now() - steadyStart).count();
        if (done == 0) {
          state.SkipWithError("a never-escaping point escaped");
          return;
        }
        steadyDone[i] += static_cast<double>(done);
      }
    }
  }
  int best = 0;
  for (int i = 1; i < Counts; ++i) {
    if (steadyDone[i] / steadySeconds[i] > steadyDone[best] / steadySeconds[best]) best = i;
  }
  const double pass = passDone / passSeconds;
  const double steady = steadyDone[best] / steadySeconds[best];
  state.counters["pass"] = benchmark::Counter(pass);
  state.counters["steady_best"] = benchmark::Counter(steady);
  state.counters["steady_best_K"] = 2 * (best + 1);
  state.counters["pass_percent"] = 100 * pass / steady;
}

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

// The processors this process may run on.
std::vector<int> AllowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

// The pass's rows on every allowed processor at once, one pinned thread
// each, released together; timed from the release to the last thread's end.
// Each thread also times its own rows: on a shared machine the processors
// run at different speeds, and the slowest one alone sets the time of equal
// work, so the rate of every processor at once (pixel_iterations, per_core)
// is the sum of the threads' own rates.
template <class Binding>
void AllCoresOf(benchmark::State& state, KernelId kernel) {
  if (!Runs(state, kernel)) return;
  const std::vector<int> cpus = AllowedProcessors();
  const int n = static_cast<int>(cpus.size());
  double rateSum = 0;  // of every iteration's threads' own rates
  int timed = 0;
  for (auto _ : state) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<uint64_t> sums(n, 0);
    std::vector<double> ownSeconds(n, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
      threads.emplace_back([&, i] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpus[i], &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        ready.fetch_add(1);
        while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
        const auto own = std::chrono::steady_clock::now();
        sums[i] = Rows<Binding>(AllScenes);
        ownSeconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - own).count();
      });
    }
    while (ready.load() < n) std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    for (std::thread& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    for (int i = 0; i < n; ++i) rateSum += static_cast<double>(sums[i]) / ownSeconds[i];
    ++timed;
  }
  state.counters["processors"] = n;
  state.counters["pixel_iterations"] = benchmark::Counter(rateSum / timed);
  state.counters["per_core"] = benchmark::Counter(rateSum / timed / n);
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
BENCHMARK(Avx512PlantedBranchCost)->ArgName("refill")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Avx2AllCores)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Avx512AllCores)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SixLaneAllCores)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
