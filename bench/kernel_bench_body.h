// The body of the vector kernels' benchmarks, whatever the architecture
// (vector_bench.cpp for x86-64's, arm_vector_bench.cpp for 64-bit ARM's):
// templates on a kernel's worker binding and its steady-state function, in
// pixel-iterations per second (the sum of the escape counts computed, per
// second). For one translation unit of the benchmark each; its code is
// baseline, and calls a kernel only where the processor runs it.
#pragma once

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/instruction_sets.h"
#include "core/row_worker.h"
#include "core/scenes.h"
#include "kernels/kernel_choice.h"

namespace orv {
namespace {

constexpr int RowStride = 10;      // every tenth row of a scene
constexpr int AllScenes = SceneCount;  // the scene argument that means all eight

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

}  // namespace
}  // namespace orv
