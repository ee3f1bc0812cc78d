// What the ARM vector kernels' benchmark runs in translation units of their
// own, each compiled for its set like the kernel (neon_lanes.cpp,
// sve_lanes.cpp); call the SVE one only where the processor has SVE.
#pragma once

#include <cstdint>

namespace orv::arm_bench {

// The steady state of the kernel's steps: `vectors` (2, 4, 6 or 8)
// independent vectors of points that never escape, every m tested, for
// `steps` steps and no refill. Returns the pixel-iterations done, 0 if a
// point escaped.
uint64_t NeonSteadyState(int vectors, int32_t steps, double doubling);
uint64_t SveSteadyState(int vectors, int32_t steps, double doubling);

}  // namespace orv::arm_bench
