// The steps of the NEON kernel on K vectors of two doubles (float64x2_t),
// for the translation units compiled for plain AdvSIMD: the kernel's
// (neon_kernel.cpp) and the benchmark's steady state (bench/neon_lanes.cpp).
// Internal to each unit that includes it.
//
// One iteration, every operation rounded to double on its own:
//
//   xx = x * x,  yy = y * y,  xy = x * y
//   m  = xx + yy             (|z|^2 of the z that entered the iteration)
//   t  = xy * 2.0            (bit for bit xy + xy: doubling is exact)
//   d  = xx - yy
//   y  = t + cy,  x = d + cx
//
// m > 4.0 is tested as the signed 64-bit integer compare of the bit patterns
// (cmgt; exact, as m >= +0), which runs beside the floating-point adds; the
// K tests are ORed and one reduction decides whether the steps go on.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "core/scenes.h"
#include "kernels/refilled_lanes_aarch64.h"

namespace orv::neon_lanes {
namespace {

constexpr int Lanes = 2;           // doubles in a 128-bit vector
constexpr int MostVectors = 8;     // 16 of the 32 vector registers for x and y
constexpr int MostLanes = MostVectors * Lanes;

using LaneState = refilled_rows::Lanes<MostLanes>;

// The steps of refilled_rows::RefilledRows on the first VectorCount vectors:
// from g until a step in which a lane is outside, or the deadline.
template <int VectorCount>
[[gnu::noinline]] int NeonSteps(LaneState& s, double doubling, int32_t& g, int32_t deadline) {
  static_assert(VectorCount >= 1 && VectorCount <= MostVectors);
  float64x2_t x[VectorCount];
  float64x2_t y[VectorCount];
#pragma GCC unroll 8
  for (int v = 0; v < VectorCount; ++v) {
    x[v] = vld1q_f64(&s.x[v * Lanes]);
    y[v] = vld1q_f64(&s.y[v * Lanes]);
  }
  const float64x2_t two = vdupq_n_f64(doubling);
  const int64x2_t four = vreinterpretq_s64_f64(vdupq_n_f64(BailoutSquared));
  int32_t step = g;
  uint64x2_t outside[VectorCount];
  for (;;) {
    // cx and cy are read from memory by every step's additions: hidden from
    // the compiler, their loads are not hoisted into registers there is no
    // room for with eight vectors.
    const LaneState* c = &s;
    asm("" : "+r"(c));
    uint64x2_t any = vdupq_n_u64(0);
#pragma GCC unroll 8
    for (int v = 0; v < VectorCount; ++v) {
      const float64x2_t xx = vmulq_f64(x[v], x[v]);
      const float64x2_t yy = vmulq_f64(y[v], y[v]);
      const float64x2_t xy = vmulq_f64(x[v], y[v]);
      const float64x2_t m = vaddq_f64(xx, yy);
      const float64x2_t t = vmulq_f64(xy, two);
      const float64x2_t d = vsubq_f64(xx, yy);
      y[v] = vaddq_f64(t, vld1q_f64(&c->cy[v * Lanes]));
      x[v] = vaddq_f64(d, vld1q_f64(&c->cx[v * Lanes]));
      // m > 4.0: all ones in the lanes outside.
      outside[v] = vcgtq_s64(vreinterpretq_s64_f64(m), four);
      any = vorrq_u64(any, outside[v]);
    }
    if (vmaxvq_u32(vreinterpretq_u32_u64(any)) != 0 || step == deadline) break;
    ++step;
  }
  int found = 0;
#pragma GCC unroll 8
  for (int v = 0; v < VectorCount; ++v) {
    vst1q_f64(&s.x[v * Lanes], x[v]);
    vst1q_f64(&s.y[v * Lanes], y[v]);
    if (vgetq_lane_u64(outside[v], 0) != 0) s.outside[found++] = v * Lanes;
    if (vgetq_lane_u64(outside[v], 1) != 0) s.outside[found++] = v * Lanes + 1;
  }
  g = step;
  return found;
}

}  // namespace
}  // namespace orv::neon_lanes
