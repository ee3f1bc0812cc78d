// Speed of the pair kernel on one core, in pixel-iterations per second (the
// sum of the escape counts computed, per second of the benchmark's time):
//  - on a mix of rows of real scenes, beside a plain one-pixel-at-a-time
//    C++ double loop of the recurrence as tests/support/reference.h writes it;
//  - on a row that never escapes, beside a steady-state loop of the same x87
//    operations on two independent chains with no tests and no finishes,
//    which bounds what the two-pixel design can reach.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/scenes.h"
#include "kernels/pair_iteration.h"
#include "kernels/pair_kernel.h"

namespace orv {
namespace {

// Every RowStride-th row of a scene: a mix of cheap and expensive rows.
constexpr int RowStride = 10;

struct RowMix {
  double x0, step;
  std::vector<double> cy;
};

RowMix SceneRows(int scene) {
  const Scene& view = SceneTable[scene];
  RowMix mix{view.x0, PixelStep(view), {}};
  for (int r = 0; r < ImageSize; r += RowStride) mix.cy.push_back(PixelCoordinate(mix.step, r, view.y0));
  return mix;
}

void SetRate(benchmark::State& state, uint64_t pixelIterations) {
  state.counters["pixel_iterations"] =
      benchmark::Counter(static_cast<double>(pixelIterations), benchmark::Counter::kIsRate);
}

void PairKernelSceneRows(benchmark::State& state) {
  const RowMix mix = SceneRows(static_cast<int>(state.range(0)));
  alignas(64) uint32_t buffer[ImageSize];
  uint64_t total = 0;
  for (auto _ : state) {
    for (double cy : mix.cy) {
      for (uint32_t& entry : buffer) entry = IterationLimit;
      PairKernel(mix.x0, mix.step, cy, buffer);
      for (uint32_t n : buffer) total += n;
    }
    benchmark::ClobberMemory();
  }
  SetRate(state, total);
}

// The recurrence as tests/support/reference.h writes it, one pixel at a time, in C++ doubles.
uint32_t PlainEscapeCount(double cx, double cy) {
  double x = cx;
  double y = cy;
  for (uint32_t k = 1; k < IterationLimit; ++k) {
    const double xx = x * x;
    const double yy = y * y;
    if (xx + yy > BailoutSquared) return k;
    const double xy = x * y;
    y = xy + xy + cy;
    x = xx - yy + cx;
  }
  return IterationLimit;
}

void PlainLoopSceneRows(benchmark::State& state) {
  const RowMix mix = SceneRows(static_cast<int>(state.range(0)));
  uint64_t total = 0;
  for (auto _ : state) {
    for (double cy : mix.cy) {
      for (int c = 0; c < ImageSize; ++c) total += PlainEscapeCount(PixelCoordinate(mix.step, c, mix.x0), cy);
    }
    benchmark::DoNotOptimize(total);
  }
  SetRate(state, total);
}

// A row of points inside the main cardioid: every pixel runs to the limit.
constexpr double InsideX0 = -0.5;
constexpr double InsideStep = 1e-9;
constexpr double InsideCy = 0.0;

void PairKernelNeverEscaping(benchmark::State& state) {
  alignas(64) uint32_t buffer[ImageSize];
  uint64_t total = 0;
  for (auto _ : state) {
    for (uint32_t& entry : buffer) entry = IterationLimit;
    PairKernel(InsideX0, InsideStep, InsideCy, buffer);
    for (uint32_t n : buffer) total += n;
    benchmark::ClobberMemory();
  }
  SetRate(state, total);
}

// The pair kernel's loop turn with its tests and finishes taken out: two
// chains, four iterations per turn, the same x87 instructions in the same
// order (the two stores of m, the two compares with 4.0), then a count down.
void TwoChainSteadyState(benchmark::State& state) {
  constexpr uint32_t TurnsPerCall = 1200 * ImageSize / 2;  // the iterations of one row
  struct alignas(64) Chains {
    double cxA, cxB, cy, savedA, savedB, bailout;
  } chains = {InsideX0, InsideX0 + InsideStep, InsideCy, 0.0, 0.0, BailoutSquared};
  uint64_t total = 0;
  for (auto _ : state) {
    uint32_t turns = TurnsPerCall;
#define CXA "%c[cxA](%[s])"
#define CXB "%c[cxB](%[s])"
#define CY "%c[cy](%[s])"
    __asm__ volatile(
        "fldl %c[bailout](%[s])\n\t"
        "fldl " CY "\n\t"
        "fldl " CXB "\n\t"
        "fldl " CY "\n\t"
        "fldl " CXA "\n\t"  // xA yA xB yB 4
        ".p2align 4\n"
        "0:\n\t"
        PAIR_ITERATION_HEAD("1", "2", "3")
        "fstpl %c[savedA](%[s])\n\t"
        PAIR_ITERATION_TAIL("1", "2", CXA, CY)
        "fxch %%st(2)\n\t"
        PAIR_ITERATION_HEAD("3", "4", "5")
        "fstpl %c[savedB](%[s])\n\t"
        PAIR_ITERATION_TAIL("3", "4", CXB, CY)
        "fxch %%st(2)\n\t"
        PAIR_ITERATION_HEAD("1", "2", "3")
        "fcomip %%st(6), %%st\n\t"
        PAIR_ITERATION_TAIL("1", "2", CXA, CY)
        "fxch %%st(2)\n\t"
        PAIR_ITERATION_HEAD("3", "4", "5")
        "fcomip %%st(6), %%st\n\t"
        PAIR_ITERATION_TAIL("3", "4", CXB, CY)
        "fxch %%st(2)\n\t"
        "subl $1, %[turns]\n\t"
        "jnz 0b\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        : [turns] "+r"(turns)
        : [s] "r"(&chains), [cxA] "i"(offsetof(Chains, cxA)), [cxB] "i"(offsetof(Chains, cxB)),
          [cy] "i"(offsetof(Chains, cy)), [savedA] "i"(offsetof(Chains, savedA)),
          [savedB] "i"(offsetof(Chains, savedB)), [bailout] "i"(offsetof(Chains, bailout))
        : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
#undef CXA
#undef CXB
#undef CY
    total += 4ull * TurnsPerCall;
  }
  SetRate(state, total);
}

BENCHMARK(PairKernelSceneRows)->ArgName("scene")->DenseRange(0, SceneCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoopSceneRows)->ArgName("scene")->DenseRange(0, SceneCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(PairKernelNeverEscaping)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoChainSteadyState)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
