// The AVX-512 kernel: the row algorithm of kernels/refilled_lanes.h on
// vectors of eight doubles (zmm registers), the tests and refills in mask
// registers. This file alone is compiled with -mavx512f.
#include "kernels/avx512_kernel.h"

#include <immintrin.h>

#include "kernels/refilled_lanes.h"

namespace orv {
namespace {

// Four vectors in flight: 32 lanes, against 24 for AVX2. Each zmm operation
// does the work of two ymm ones, so four vectors give as much work per step
// to hide the chain of one iteration, with fewer lanes idle at a row's end.
constexpr int VectorCount = 4;

alignas(64) constexpr double Indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};

struct Avx512Lanes {
  static constexpr int Lanes = 8;
  using Vec = __m512d;
  static Vec Broadcast(double value) { return _mm512_set1_pd(value); }
  static Vec Mul(Vec a, Vec b) { return _mm512_mul_pd(a, b); }
  static Vec Add(Vec a, Vec b) { return _mm512_add_pd(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm512_sub_pd(a, b); }
  // m > 4.0 as signed 64-bit integers, straight into a mask register (vpcmpgtq).
  static uint32_t Outside(Vec m, Vec four) {
    return _mm512_cmpgt_epi64_mask(_mm512_castpd_si512(m), _mm512_castpd_si512(four));
  }
  static Vec Select(uint32_t bits, Vec a, Vec b) { return _mm512_mask_blend_pd(static_cast<__mmask8>(bits), a, b); }
  // 0, 1, 2, ... packed into the set lanes in order (vexpandpd).
  static Vec Ranks(uint32_t bits) { return _mm512_maskz_expand_pd(static_cast<__mmask8>(bits), LaneIndices()); }
  static Vec LaneIndices() { return _mm512_load_pd(Indices); }
};

}  // namespace

void Avx512Kernel(const Avx512Constants& constants, double cy, uint32_t* rowBuffer) {
  refilled_lanes::RefilledLanesRow<Avx512Lanes, VectorCount>(constants.x0, constants.pixelStep,
                                                            constants.doubling, cy, rowBuffer);
  _mm256_zeroupper();
}

}  // namespace orv
