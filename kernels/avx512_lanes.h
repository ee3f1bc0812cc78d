// An AVX-512 lane type for kernels/refilled_lanes_x86.h: eight doubles in a zmm
// register, tests and selections in mask registers. For translation units
// compiled with -mavx512f alone (the benchmark's steady-state loop, the same
// operations as the AVX-512 kernel's step).
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace orv::refilled_lanes {

alignas(64) inline constexpr double Avx512LaneIndices[8] = {0, 1, 2, 3, 4, 5, 6, 7};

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
  static Vec LaneIndices() { return _mm512_load_pd(Avx512LaneIndices); }
};

}  // namespace orv::refilled_lanes
