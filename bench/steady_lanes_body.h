// The steady state of an ARM kernel's steps (kernels/neon_lanes.h,
// kernels/sve_lanes.h), for the benchmark's unit of that set to instantiate
// with its steps. Internal to each unit.
#pragma once

#include <cstdint>

#include "kernels/refilled_lanes_aarch64.h"

namespace orv::arm_bench {
namespace {

// `laneCount` lanes at points 1e-9 apart from -0.5, inside the main
// cardioid, stepped from step 1 to `steps` by steps(lanes, g, deadline).
template <int MostLanes, class Steps>
uint64_t SteadyStateOf(int laneCount, int32_t steps, Steps run) {
  refilled_rows::Lanes<MostLanes> lanes;
  for (int l = 0; l < laneCount; ++l) {
    lanes.x[l] = lanes.cx[l] = 1e-9 * l + -0.5;
    lanes.y[l] = lanes.cy[l] = 0.0;
  }
  int32_t g = 1;
  const int outside = run(lanes, g, steps);
  // Nothing escapes: a lane outside would mean the loop stopped early.
  if (outside != 0 || g != steps) return 0;
  return static_cast<uint64_t>(steps) * static_cast<uint64_t>(laneCount);
}

}  // namespace
}  // namespace orv::arm_bench
