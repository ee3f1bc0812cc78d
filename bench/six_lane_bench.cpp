// Speed of the six-lane kernel on one core, in pixel-iterations per second
// (the sum of the escape counts it produces, the figure the score credits):
//  - on every tenth row of each scene (the plain double loop of the pair
//    kernel's benchmark runs the same rows);
//  - on a row whose 600 pixels all stay inside (x0 = -0.5, PixelStep 1e-9,
//    cy = 0), beside a steady-state loop of the same packed operations on
//    three independent chains with no finishing steps: the most this design
//    can do;
//  - on that row after AVX code has left the upper halves of the vector
//    registers dirty, as orvmark binds the kernel (a vzeroupper before each
//    row) and as orvmark-sse2 does (none).
#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "core/scenes.h"
#include "kernels/six_lane_beside_avx.h"
#include "kernels/six_lane_kernel.h"

namespace orv {
namespace {

constexpr int RowStride = 10;  // every tenth row of a scene

struct SceneInputs {
  double x0, step, y0;
};

SceneInputs InputsOf(int scene) {
  const Scene& s = SceneTable[scene];
  return {s.x0, PixelStep(s), s.y0};
}

void ReportRate(benchmark::State& state, uint64_t pixelIterations) {
  state.counters["pixel_iterations"] =
      benchmark::Counter(static_cast<double>(pixelIterations), benchmark::Counter::kIsRate);
}

uint64_t SumRow(const uint32_t* rowBuffer) {
  uint64_t sum = 0;
  for (int c = 0; c < ImageSize; ++c) sum += rowBuffer[c];
  return sum;
}

// Every tenth row of one scene; returns the sum of its counts.
uint64_t SixLaneRows(int scene) {
  const SceneInputs in = InputsOf(scene);
  SixLaneConstants constants;
  PrepareSixLaneConstants(constants, in.x0, in.step);
  alignas(64) std::array<uint32_t, ImageSize> row;
  uint64_t total = 0;
  for (int r = 0; r < ImageSize; r += RowStride) {
    row.fill(IterationLimit);
    SixLaneKernel(constants, PixelCoordinate(in.step, r, in.y0), row.data());
    total += SumRow(row.data());
  }
  return total;
}

void SixLaneSceneRows(benchmark::State& state) {
  const int scene = static_cast<int>(state.range(0));
  uint64_t total = 0;
  for (auto _ : state) total += SixLaneRows(scene);
  ReportRate(state, total);
}

constexpr double InsideX0 = -0.5;
constexpr double InsideStep = 1e-9;
constexpr double InsideCy = 0.0;

// Leaves the upper halves of the vector registers dirty, as AVX code run
// before the kernel would: all ones in ymm7 (a compare that is always true).
void DirtyUpperHalves() { asm volatile("vcmpps $15, %%ymm7, %%ymm7, %%ymm7" ::: "xmm7"); }

enum class UpperState { Clean, DirtyWithVzeroupper, DirtyWithoutVzeroupper };

void SixLaneNeverEscaping(benchmark::State& state, UpperState upper) {
  SixLaneBesideAvxConstants constants;
  SixLaneBesideAvxWorkerBinding::Prepare(constants, InsideX0, InsideStep);
  if (upper != UpperState::Clean && !constants.clearUpperVectorState) {
    state.SkipWithError("no AVX state on this processor");
    return;
  }
  if (upper == UpperState::DirtyWithoutVzeroupper) constants.clearUpperVectorState = false;
  alignas(64) std::array<uint32_t, ImageSize> row;
  uint64_t total = 0;
  for (auto _ : state) {
    row.fill(IterationLimit);
    if (upper != UpperState::Clean) DirtyUpperHalves();
    SixLaneBesideAvxWorkerBinding::Row(constants, InsideCy, row.data());
    total += SumRow(row.data());
  }
  ReportRate(state, total);
}

// One iteration of a pair, as in the kernel's loop turn.
[[gnu::always_inline]] inline void ChainIteration(__m128d& x, __m128d& y, __m128d cx, __m128d cy, __m128d two,
                                                  __m128d& m) {
  const __m128d t = _mm_mul_pd(_mm_mul_pd(two, y), x);
  const __m128d yy = _mm_mul_pd(y, y);
  const __m128d xx = _mm_mul_pd(x, x);
  x = _mm_add_pd(_mm_sub_pd(xx, yy), cx);
  y = _mm_add_pd(cy, t);
  m = _mm_add_pd(yy, xx);
}

// The loop turn of the kernel without its tests' consequences: the same
// packed operations on three independent pairs, the first iteration's m
// stored, the second's compared and its mask taken, 1200 turns per pixel and
// 100 pixels per lane, as many pixel-iterations as the never-escaping row.
[[gnu::noinline]] int ThreeChains(const SixLaneConstants& k, double cy, __m128d* saved) {
  const __m128d four = _mm_load_pd(k.bailout);
  const __m128d two = _mm_load_pd(k.doubling);
  const __m128d cyv = _mm_set1_pd(cy);
  const __m128d stride = _mm_load_pd(k.pairStride);
  const __m128d cxa = _mm_add_pd(_mm_set1_pd(k.x0), _mm_load_pd(k.laneOffsets));
  const __m128d cxb = _mm_add_pd(cxa, stride);
  const __m128d cxc = _mm_add_pd(cxb, stride);
  int masks = 0;
  for (int pixel = 0; pixel < ImageSize / 6; ++pixel) {
    __m128d xa = cxa, xb = cxb, xc = cxc, ya = cyv, yb = cyv, yc = cyv;
    for (int turn = 0; turn < static_cast<int>(IterationLimit) / 2; ++turn) {
      ChainIteration(xa, ya, cxa, cyv, two, saved[0]);
      ChainIteration(xb, yb, cxb, cyv, two, saved[1]);
      ChainIteration(xc, yc, cxc, cyv, two, saved[2]);
      __m128d m;
      ChainIteration(xa, ya, cxa, cyv, two, m);
      masks |= _mm_movemask_pd(_mm_cmple_pd(m, four));
      ChainIteration(xb, yb, cxb, cyv, two, m);
      masks |= _mm_movemask_pd(_mm_cmple_pd(m, four)) << 2;
      ChainIteration(xc, yc, cxc, cyv, two, m);
      masks |= _mm_movemask_pd(_mm_cmple_pd(m, four)) << 4;
    }
  }
  return masks;
}

void ThreeChainSteadyState(benchmark::State& state) {
  SixLaneConstants constants;
  PrepareSixLaneConstants(constants, InsideX0, InsideStep);
  alignas(16) __m128d saved[3];
  uint64_t total = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ThreeChains(constants, InsideCy, saved));
    benchmark::DoNotOptimize(saved);
    total += static_cast<uint64_t>(ImageSize) * IterationLimit;
  }
  ReportRate(state, total);
}

BENCHMARK(SixLaneSceneRows)->ArgName("scene")->DenseRange(0, SceneCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SixLaneNeverEscaping, clean, UpperState::Clean)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeChainSteadyState)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SixLaneNeverEscaping, dirty_upper_with_vzeroupper, UpperState::DirtyWithVzeroupper)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SixLaneNeverEscaping, dirty_upper_without_vzeroupper, UpperState::DirtyWithoutVzeroupper)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
