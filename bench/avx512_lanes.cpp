// The AVX-512 side of the wide kernels' benchmark, compiled like the kernel.
#include <immintrin.h>

#include "bench/lanes_bench_body.h"
#include "bench/lanes_x86.h"
#include "kernels/avx512_lanes.h"

namespace orv::wide_bench {

uint64_t Avx512SteadyState(int vectors, int32_t steps, double doubling) {
  return SteadyStateWith<refilled_lanes::Avx512Lanes>(vectors, steps, doubling);
}

namespace {

constexpr int BranchVectors = 8;  // the AVX-512 kernel's vectors
constexpr int DrawBits = 6;       // bits of the draw each vector's branch reads

// The lanes' cx, read from memory by every step as in the kernel, and a
// table of cx for the refills: points 1e-9 apart from -0.5, inside the main
// cardioid, as in SteadyState.
struct alignas(64) BranchLanes {
  __m512d cx[BranchVectors];
  double fresh[BranchVectors * 8 + 8];
};

// The step of the AVX-512 kernel on eight vectors of never-escaping points,
// with its branch per vector on a value of the step before: here a draw of a
// xorshift generator instead of the lanes outside, taken where the vector's
// six bits of the draw are all ones and `enabled` has them (enabled = 0:
// never taken, the same operations). Where taken, the branch counts, and
// with a refill also gives one lane of the vector a new point the way the
// kernel's refill does: its cx by a masked expand from the table into the
// lane state that the next step reads, x = cx, y = 0; the expand reads the
// table itself (FromMemory) or a register loaded from it.
enum class Refill { None, FromMemory, FromRegister };
template <Refill Kind>
[[gnu::noinline]] uint64_t PlantedBranchSteps(int32_t steps, double doubling, uint64_t enabled, uint64_t* taken) {
  BranchLanes lanes;
  __m512d x[BranchVectors], y[BranchVectors];
  for (int i = 0; i < BranchVectors * 8 + 8; ++i) lanes.fresh[i] = -0.5 + 1e-9 * (i % (BranchVectors * 8));
  for (int v = 0; v < BranchVectors; ++v) {
    lanes.cx[v] = _mm512_loadu_pd(&lanes.fresh[v * 8]);
    x[v] = lanes.cx[v];
    y[v] = _mm512_setzero_pd();
  }
  const __m512d two = _mm512_set1_pd(doubling);
  const __m512i four = _mm512_castpd_si512(_mm512_set1_pd(4.0));
  const __m512d cy = _mm512_setzero_pd();
  constexpr uint64_t Draw = (uint64_t{1} << DrawBits) - 1;
  uint64_t draw = 0x9e3779b97f4a7c15u;
  uint64_t previous = 0;
  uint64_t count = 0;
  uint32_t outside = 0;
  for (int32_t g = 0; g < steps; ++g) {
    BranchLanes* c = &lanes;
    asm("" : "+r"(c));
#pragma GCC unroll 8
    for (int v = 0; v < BranchVectors; ++v) {
      const __m512d xx = _mm512_mul_pd(x[v], x[v]);
      const __m512d yy = _mm512_mul_pd(y[v], y[v]);
      const __m512d xy = _mm512_mul_pd(x[v], y[v]);
      const __m512d m = _mm512_add_pd(xx, yy);
      const __m512d t = _mm512_mul_pd(xy, two);
      const __m512d d = _mm512_sub_pd(xx, yy);
      y[v] = _mm512_add_pd(t, cy);
      x[v] = _mm512_add_pd(d, c->cx[v]);
      outside |= _mm512_cmpgt_epi64_mask(_mm512_castpd_si512(m), four);
      if (((previous >> (v * DrawBits)) & enabled & Draw) == Draw) [[unlikely]] {
        ++count;
        if constexpr (Kind != Refill::None) {
          const __mmask8 lane = static_cast<__mmask8>(1u << (count & 7));
          __m512d fresh;
          if constexpr (Kind == Refill::FromMemory) {
            fresh = _mm512_mask_expandloadu_pd(c->cx[v], lane, &c->fresh[(count >> 3) & 63]);
          } else {
            // Hidden from the compiler, the load is not folded into the expand.
            __m512d table = _mm512_loadu_pd(&c->fresh[(count >> 3) & 63]);
            asm("" : "+v"(table));
            fresh = _mm512_mask_expand_pd(c->cx[v], lane, table);
          }
          c->cx[v] = fresh;
          x[v] = _mm512_mask_mov_pd(x[v], lane, fresh);
          y[v] = _mm512_mask_mov_pd(y[v], lane, cy);
        } else {
          asm volatile("" : "+r"(count));
        }
      }
    }
    previous = draw;
    draw ^= draw << 13;
    draw ^= draw >> 7;
    draw ^= draw << 17;
  }
  *taken = count;
  // Nothing escapes: a lane outside would mean the points were not the ones meant.
  return outside != 0 ? 0 : static_cast<uint64_t>(steps) * BranchVectors * 8;
}

}  // namespace

uint64_t Avx512PlantedBranchSteps(int32_t steps, double doubling, PlantedBranch branch, uint64_t* takenCount) {
  const uint64_t enabled = branch == PlantedBranch::NeverTaken ? 0 : ~uint64_t{0};
  uint64_t done = 0;
  switch (branch) {
    case PlantedBranch::NeverTaken:
    case PlantedBranch::TakenEmpty: done = PlantedBranchSteps<Refill::None>(steps, doubling, enabled, takenCount); break;
    case PlantedBranch::TakenWithRefill:
      done = PlantedBranchSteps<Refill::FromMemory>(steps, doubling, enabled, takenCount);
      break;
    case PlantedBranch::TakenWithRegisterRefill:
      done = PlantedBranchSteps<Refill::FromRegister>(steps, doubling, enabled, takenCount);
      break;
  }
  _mm256_zeroupper();
  return done;
}

}  // namespace orv::wide_bench
