// The row algorithm of the wide vector kernels in its plainest form, written
// once over a lane type: the AVX2 kernel follows it step for step with its
// step and refill in assembly (avx2_kernel.cpp); the AVX-512 kernel keeps its
// counting (one step counter, a start per lane, the deadline) but retires and
// refills lanes under masks without leaving its loop (avx512_kernel.cpp).
// The benchmark runs its step as the steady state of both sets and the row
// on AVX2 lanes, and the tests hold the row on AVX2 lanes against the
// reference. Everything here is
// a template on the lane type, which each set defines in a header of its own
// (avx2_lanes.h, avx512_lanes.h); all of them are included only by
// translation units compiled for that set, so no function of theirs is ever
// emitted with one set's instructions where code built for another could
// link it.
//
//   z1 = c = (cx, cy), z(k+1) = z(k)^2 + c; the count of a pixel is the first
//   k <= 2400 with |z(k)|^2 > 4.0, and 2400 when there is none.
//
// One iteration, every operation rounded to double on its own:
//
//   xx = x * x,  yy = y * y,  xy = x * y
//   m  = xx + yy             (|z|^2 of the z that entered the iteration)
//   t  = xy * 2.0            (bit for bit xy + xy: doubling is exact)
//   d  = xx - yy
//   y  = t + cy,  x = d + cx
//
// VectorCount vectors of T::Lanes lanes carry one pixel per lane, each lane
// on its own. A step gives every lane one iteration and tests every m: the
// signed 64-bit integer compare of m's bit pattern with 4.0's is the double
// compare m > 4.0, as m >= +0 (and it runs on the integer side of the
// vector units, beside the multiplies and adds). The steps run in Iterate, a
// function of its own whose loop keeps every x and y in registers; it
// returns at the step where a lane finishes: its m above 4.0 (the count is
// that iteration's number), or its 2400th iteration done (2400).
//
// A finished lane writes its count and takes the next column of the row at
// once, with z = c, so no lane waits for the others. The row keeps one step
// counter; a lane's count is the step it finished at minus the step it
// started at, plus one. The deadline is the earliest start plus 2399: only at
// that step can a lane reach the limit, so no lane keeps a counter of its
// own. Once the row's columns have all been handed out, a lane that finishes
// is parked at c = z = 0, which never escapes, until the last lane is done.
#pragma once

#include <cstdint>

#include "core/scenes.h"

namespace orv::refilled_lanes {

// What a lane type T provides, for Vec, a vector of T::Lanes doubles:
//   Broadcast(double), Mul, Add, Sub,
//   Outside(m, four): bit l set when lane l's m > 4.0, the bit patterns of m
//       and of 4.0 (in every lane of `four`) compared as signed 64-bit integers,
//   Select(bits, a, b): lane l of b where bit l is set, of a elsewhere,
//   LaneIndices(): lane l holds l.

inline constexpr int32_t Columns = ImageSize;
inline constexpr int32_t LastIteration = IterationLimit - 1;  // a lane that started at s is at the limit at s + 2399
inline constexpr int32_t Parked = 1 << 30;                    // start of a parked lane: never at the limit

template <class T, int VectorCount>
struct RowLanes {
  using Vec = typename T::Vec;
  static constexpr int LaneCount = VectorCount * T::Lanes;
  Vec x[VectorCount];
  Vec y[VectorCount];
  Vec cx[VectorCount];
  Vec cy[VectorCount];  // the row's cy, or 0 in a parked lane
  int32_t column[LaneCount];
  int32_t start[LaneCount];  // the step of the lane's first iteration
};

// Runs steps from `step` on until one in which a lane's m is above 4.0, or
// until the deadline step, whichever comes first; leaves `step` at that step
// and returns its outside lanes, bit v * Lanes + l for lane l of vector v.
template <class T, int VectorCount>
[[gnu::noinline]] uint64_t Iterate(RowLanes<T, VectorCount>& lanes, const typename T::Vec& two,
                                   const typename T::Vec& four, int32_t& step, int32_t deadline) {
  using Vec = typename T::Vec;
  Vec x[VectorCount];
  Vec y[VectorCount];
#pragma GCC unroll 16
  for (int v = 0; v < VectorCount; ++v) {
    x[v] = lanes.x[v];
    y[v] = lanes.y[v];
  }
  int32_t g = step;
  uint64_t outside;
  for (;;) {
    // cx and cy are read from memory by every step's additions: hidden from
    // the compiler, their address is not hoisted with twelve loads into
    // registers there is no room for (then copied to the stack at each call).
    const RowLanes<T, VectorCount>* c = &lanes;
    asm("" : "+r"(c));
    uint32_t bits[VectorCount];
#pragma GCC unroll 16
    for (int v = 0; v < VectorCount; ++v) {
      const Vec xx = T::Mul(x[v], x[v]);
      const Vec yy = T::Mul(y[v], y[v]);
      const Vec xy = T::Mul(x[v], y[v]);
      const Vec m = T::Add(xx, yy);
      const Vec t = T::Mul(xy, two);
      const Vec d = T::Sub(xx, yy);
      y[v] = T::Add(t, c->cy[v]);
      x[v] = T::Add(d, c->cx[v]);
      bits[v] = T::Outside(m, four);
    }
    uint32_t any = 0;
#pragma GCC unroll 16
    for (int v = 0; v < VectorCount; ++v) any |= bits[v];
    if (any != 0 || g == deadline) {
      outside = 0;
#pragma GCC unroll 16
      for (int v = 0; v < VectorCount; ++v) outside |= static_cast<uint64_t>(bits[v]) << (v * T::Lanes);
      break;
    }
    ++g;
  }
#pragma GCC unroll 16
  for (int v = 0; v < VectorCount; ++v) {
    lanes.x[v] = x[v];
    lanes.y[v] = y[v];
  }
  step = g;
  return outside;
}

// The escape counts of one row: rowBuffer's 600 entries hold 2400 on entry;
// every entry is written once, with its column's count.
template <class T, int VectorCount>
void RefilledLanesRow(double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  using Vec = typename T::Vec;
  using Lanes = RowLanes<T, VectorCount>;
  constexpr int LaneCount = Lanes::LaneCount;
  static_assert(LaneCount <= 64 && LaneCount <= Columns);

  const Vec two = T::Broadcast(doubling);
  const Vec four = T::Broadcast(BailoutSquared);
  const Vec step = T::Broadcast(pixelStep);
  const Vec origin = T::Broadcast(x0);
  const Vec rowCy = T::Broadcast(cy);
  const Vec zero = T::Broadcast(0.0);

  // Columns 0 .. LaneCount - 1 start at step 1: cx = PixelStep * column + x0.
  Lanes lanes;
  for (int v = 0; v < VectorCount; ++v) {
    const Vec columns = T::Add(T::LaneIndices(), T::Broadcast(static_cast<double>(v * T::Lanes)));
    lanes.cx[v] = T::Add(T::Mul(step, columns), origin);
    lanes.cy[v] = rowCy;
    lanes.x[v] = lanes.cx[v];
    lanes.y[v] = rowCy;
  }
  for (int lane = 0; lane < LaneCount; ++lane) {
    lanes.column[lane] = lane;
    lanes.start[lane] = 1;
  }
  int32_t next = LaneCount;  // the next column to hand out
  int32_t running = LaneCount;
  int32_t g = 1;
  int32_t deadline = 1 + LastIteration;

  for (;;) {
    uint64_t finished = Iterate(lanes, two, four, g, deadline);
    const bool atDeadline = g == deadline;
    if (atDeadline) {
      for (int lane = 0; lane < LaneCount; ++lane) {
        if (lanes.start[lane] == g - LastIteration) finished |= uint64_t{1} << lane;
      }
    }

    // Lane by lane, in lane order: one loop whatever vectors they lie in.
    for (uint64_t rest = finished; rest != 0; rest &= rest - 1) {
      const int lane = __builtin_ctzll(rest);
      const int v = lane / T::Lanes;
      const uint32_t bit = 1u << (lane % T::Lanes);
      rowBuffer[lanes.column[lane]] = static_cast<uint32_t>(g - lanes.start[lane] + 1);
      Vec cxNew = zero;
      Vec cyNew = zero;
      if (next < Columns) {
        lanes.column[lane] = next;
        lanes.start[lane] = g + 1;
        cxNew = T::Broadcast(pixelStep * static_cast<double>(next) + x0);
        cyNew = rowCy;
        ++next;
      } else {
        lanes.start[lane] = Parked;
        --running;
      }
      lanes.cx[v] = T::Select(bit, lanes.cx[v], cxNew);
      lanes.cy[v] = T::Select(bit, lanes.cy[v], cyNew);
      lanes.x[v] = T::Select(bit, lanes.x[v], cxNew);
      lanes.y[v] = T::Select(bit, lanes.y[v], cyNew);
    }
    if (running == 0) return;

    if (atDeadline) {
      int32_t earliest = Parked;
      for (int lane = 0; lane < LaneCount; ++lane) {
        earliest = lanes.start[lane] < earliest ? lanes.start[lane] : earliest;
      }
      deadline = earliest + LastIteration;
    }
    ++g;
  }
}

}  // namespace orv::refilled_lanes
