// The Avx512 side of the wide kernels' benchmark, compiled like the kernel.
#include <immintrin.h>

#include "bench/wide_lanes.h"
#include "kernels/avx512_lanes.h"
#include "kernels/refilled_lanes.h"

namespace orv::wide_bench {
namespace {

using refilled_lanes::Avx512Lanes;

template <int VectorCount>
uint64_t SteadyState(int32_t steps, double doubling) {
  using Lanes = Avx512Lanes;
  refilled_lanes::RowLanes<Lanes, VectorCount> lanes;
  for (int v = 0; v < VectorCount; ++v) {
    // Points 1e-9 apart from -0.5, inside the main cardioid.
    const typename Lanes::Vec offsets = Lanes::Mul(
        Lanes::Add(Lanes::LaneIndices(), Lanes::Broadcast(static_cast<double>(v * Lanes::Lanes))), Lanes::Broadcast(1e-9));
    lanes.cx[v] = Lanes::Add(offsets, Lanes::Broadcast(-0.5));
    lanes.cy[v] = Lanes::Broadcast(0.0);
    lanes.x[v] = lanes.cx[v];
    lanes.y[v] = lanes.cy[v];
  }
  int32_t step = 1;
  const uint64_t outside =
      refilled_lanes::Iterate(lanes, Lanes::Broadcast(doubling), Lanes::Broadcast(4.0), step, steps);
  // Nothing escapes: a lane outside would mean the loop stopped early.
  if (outside != 0) return 0;
  return static_cast<uint64_t>(step) * VectorCount * Lanes::Lanes;
}

}  // namespace

uint64_t Avx512SteadyState(int vectors, int32_t steps, double doubling) {
  uint64_t done = 0;
  switch (vectors) {
    case 2: done = SteadyState<2>(steps, doubling); break;
    case 4: done = SteadyState<4>(steps, doubling); break;
    case 6: done = SteadyState<6>(steps, doubling); break;
    case 8: done = SteadyState<8>(steps, doubling); break;
  }
  _mm256_zeroupper();
  return done;
}

void Avx512RowWith(int vectors, double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  using refilled_lanes::RefilledLanesRow;
  switch (vectors) {
    case 2: RefilledLanesRow<Avx512Lanes, 2>(x0, pixelStep, doubling, cy, rowBuffer); break;
    case 4: RefilledLanesRow<Avx512Lanes, 4>(x0, pixelStep, doubling, cy, rowBuffer); break;
    case 6: RefilledLanesRow<Avx512Lanes, 6>(x0, pixelStep, doubling, cy, rowBuffer); break;
    case 8: RefilledLanesRow<Avx512Lanes, 8>(x0, pixelStep, doubling, cy, rowBuffer); break;
  }
  _mm256_zeroupper();
}

}  // namespace orv::wide_bench
