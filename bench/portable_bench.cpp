// Speed of the portable kernel on one core, in pixel-iterations per second
// (the sum of the escape counts it produces):
//  - on every tenth row of each scene, the rows the other kernels' benchmarks
//    run;
//  - on a row whose 600 pixels all stay inside (x0 = -0.5, PixelStep 1e-9,
//    cy = 0): its steady state, with a finish only at the limit.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "core/scenes.h"
#include "kernels/portable_kernel.h"

namespace orv {
namespace {

constexpr int RowStride = 10;  // every tenth row of a scene

void ReportRate(benchmark::State& state, uint64_t pixelIterations) {
  state.counters["pixel_iterations"] =
      benchmark::Counter(static_cast<double>(pixelIterations), benchmark::Counter::kIsRate);
}

// The rows at cy of a scene whose column 0 lies at x0; returns the sum of their counts.
uint64_t PortableRows(double x0, double step, const double* cy, int rows) {
  PortableConstants constants;
  PortableWorkerBinding::Prepare(constants, x0, step);
  alignas(64) std::array<uint32_t, ImageSize> row;
  uint64_t total = 0;
  for (int r = 0; r < rows; ++r) {
    row.fill(IterationLimit);
    PortableKernel(constants, cy[r], row.data());
    for (const uint32_t n : row) total += n;
  }
  return total;
}

void PortableSceneRows(benchmark::State& state) {
  const Scene& scene = SceneTable[state.range(0)];
  const double step = PixelStep(scene);
  std::array<double, ImageSize / RowStride> cy;
  for (int i = 0; i < static_cast<int>(cy.size()); ++i) cy[i] = PixelCoordinate(step, i * RowStride, scene.y0);
  uint64_t total = 0;
  for (auto _ : state) {
    total += PortableRows(scene.x0, step, cy.data(), static_cast<int>(cy.size()));
    benchmark::ClobberMemory();
  }
  ReportRate(state, total);
}

void PortableNeverEscaping(benchmark::State& state) {
  const double cy = 0.0;
  uint64_t total = 0;
  for (auto _ : state) {
    total += PortableRows(-0.5, 1e-9, &cy, 1);
    benchmark::ClobberMemory();
  }
  ReportRate(state, total);
}

BENCHMARK(PortableSceneRows)->ArgName("scene")->DenseRange(0, SceneCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(PortableNeverEscaping)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
