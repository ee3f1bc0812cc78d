// The body of a wide kernel's benchmark functions, for the translation unit
// of one instruction set (avx2_lanes.cpp, avx512_lanes.cpp) to instantiate
// with its lane type. Internal to each unit: its code is compiled for that
// unit's set alone.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "kernels/refilled_lanes_x86.h"

namespace orv::wide_bench {
namespace {

template <class Lanes, int VectorCount>
uint64_t SteadyState(int32_t steps, double doubling) {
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

// The steady state on 2, 4, 6 or 8 vectors (0 for another count).
template <class Lanes>
uint64_t SteadyStateWith(int vectors, int32_t steps, double doubling) {
  uint64_t done = 0;
  switch (vectors) {
    case 2: done = SteadyState<Lanes, 2>(steps, doubling); break;
    case 4: done = SteadyState<Lanes, 4>(steps, doubling); break;
    case 6: done = SteadyState<Lanes, 6>(steps, doubling); break;
    case 8: done = SteadyState<Lanes, 8>(steps, doubling); break;
  }
  _mm256_zeroupper();
  return done;
}

// The refilled-lanes row on 2, 4, 6 or 8 vectors.
template <class Lanes>
void RowWithVectors(int vectors, double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  using refilled_lanes::RefilledLanesRow;
  switch (vectors) {
    case 2: RefilledLanesRow<Lanes, 2>(x0, pixelStep, doubling, cy, rowBuffer); break;
    case 4: RefilledLanesRow<Lanes, 4>(x0, pixelStep, doubling, cy, rowBuffer); break;
    case 6: RefilledLanesRow<Lanes, 6>(x0, pixelStep, doubling, cy, rowBuffer); break;
    case 8: RefilledLanesRow<Lanes, 8>(x0, pixelStep, doubling, cy, rowBuffer); break;
  }
  _mm256_zeroupper();
}

}  // namespace
}  // namespace orv::wide_bench
