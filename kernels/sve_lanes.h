// The steps of the SVE kernel on K vectors of svcntd() doubles, the same
// code for every vector length from 128 to 2048 bits, for the translation
// units compiled for SVE: the kernel's (sve_kernel.cpp) and the benchmark's
// steady state (bench/sve_lanes.cpp). Internal to each unit that includes it.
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
// (exact, as m >= +0) into a predicate; the K predicates are ORed and one
// test decides whether the steps go on. The lanes a predicate names are
// listed for their refills with a compact of the lanes' indices under it.
//
// SVE vectors have no size known to the compiler: they can be neither
// array elements nor members, so the K vectors are named x0 .. x7, y0 .. y7
// by the macro SVE_LANES_EACH, each vector's code kept where V < K.
#pragma once

#include <arm_sve.h>

#include <cstdint>

#include "core/scenes.h"
#include "kernels/refilled_lanes_aarch64.h"

namespace orv::sve_lanes {
namespace {

constexpr int MostVectors = 8;      // 16 of the 32 vector registers for x and y
constexpr int MostLanesAVector = 32;  // 2048 bits, the longest SVE vector
constexpr int MostLanes = MostVectors * MostLanesAVector;

using LaneState = refilled_rows::Lanes<MostLanes>;

// Doubles in a vector on this processor: 2 (128 bits) to 32 (2048 bits).
inline int LanesAVector() { return static_cast<int>(svcntd()); }

#define SVE_LANES_EACH(F) F(0) F(1) F(2) F(3) F(4) F(5) F(6) F(7)

// The steps of refilled_rows::RefilledRows on the first VectorCount vectors:
// from g until a step in which a lane is outside, or the deadline.
template <int VectorCount>
[[gnu::noinline]] int SveSteps(LaneState& s, double doubling, int32_t& g, int32_t deadline) {
  static_assert(VectorCount >= 1 && VectorCount <= MostVectors);
  const int64_t n = static_cast<int64_t>(svcntd());
  const svbool_t all = svptrue_b64();
  const svfloat64_t two = svdup_n_f64(doubling);
  const svint64_t four = svreinterpret_s64_f64(svdup_n_f64(BailoutSquared));
  const svfloat64_t zero = svdup_n_f64(0.0);
  const svbool_t none = svpfalse_b();
#define SVE_LANES_DECLARE(V)                                                             \
  svfloat64_t x##V = zero, y##V = zero;                                                  \
  svbool_t outside##V = none;                                                            \
  if constexpr (V < VectorCount) {                                                       \
    x##V = svld1_f64(all, &s.x[V * n]);                                                  \
    y##V = svld1_f64(all, &s.y[V * n]);                                                  \
  }
  SVE_LANES_EACH(SVE_LANES_DECLARE)
#undef SVE_LANES_DECLARE
  int32_t step = g;
  for (;;) {
    // cx and cy are read from memory by every step's additions: hidden from
    // the compiler, their loads are not hoisted into registers there is no
    // room for with eight vectors.
    const LaneState* c = &s;
    asm("" : "+r"(c));
    svbool_t any = none;
#define SVE_LANES_STEP(V)                                                                \
  if constexpr (V < VectorCount) {                                                       \
    const svfloat64_t xx = svmul_f64_x(all, x##V, x##V);                                 \
    const svfloat64_t yy = svmul_f64_x(all, y##V, y##V);                                 \
    const svfloat64_t xy = svmul_f64_x(all, x##V, y##V);                                 \
    const svfloat64_t m = svadd_f64_x(all, xx, yy);                                      \
    const svfloat64_t t = svmul_f64_x(all, xy, two);                                     \
    const svfloat64_t d = svsub_f64_x(all, xx, yy);                                      \
    y##V = svadd_f64_x(all, t, svld1_f64(all, &c->cy[V * n]));                           \
    x##V = svadd_f64_x(all, d, svld1_f64(all, &c->cx[V * n]));                           \
    /* m > 4.0: the lanes outside. */                                                    \
    outside##V = svcmpgt_s64(all, svreinterpret_s64_f64(m), four);                       \
    any = svorr_b_z(all, any, outside##V);                                               \
  }
    SVE_LANES_EACH(SVE_LANES_STEP)
#undef SVE_LANES_STEP
    if (svptest_any(all, any) || step == deadline) break;
    ++step;
  }
  int64_t found = 0;
#define SVE_LANES_LIST(V)                                                                \
  if constexpr (V < VectorCount) {                                                       \
    svst1_f64(all, &s.x[V * n], x##V);                                                   \
    svst1_f64(all, &s.y[V * n], y##V);                                                   \
    /* The indices of the lanes outside, packed, after those listed. */                  \
    const int64_t count = static_cast<int64_t>(svcntp_b64(all, outside##V));             \
    if (count != 0) {                                                                    \
      const svint64_t lanes = svindex_s64(V * n, 1);                                     \
      svst1w_s64(svwhilelt_b64_s64(0, count), &s.outside[found], svcompact_s64(outside##V, lanes)); \
      found += count;                                                                    \
    }                                                                                    \
  }
  SVE_LANES_EACH(SVE_LANES_LIST)
#undef SVE_LANES_LIST
  g = step;
  return static_cast<int>(found);
}

#undef SVE_LANES_EACH

}  // namespace
}  // namespace orv::sve_lanes
