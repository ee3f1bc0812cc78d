// The lane type of the AVX2 kernel for kernels/refilled_lanes_x86.h: four
// doubles in a ymm register. For translation units compiled with -mavx2 alone
// (the kernel's, and the benchmark's steady-state loop of the same
// operations).
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace orv::refilled_lanes {

// Lane l of the mask of `bits`: all ones when bit l is set.
alignas(32) inline constexpr int64_t Avx2LaneMasks[16][4] = {
    {0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},
    {0, 0, -1, 0},  {-1, 0, -1, 0},  {0, -1, -1, 0},  {-1, -1, -1, 0},
    {0, 0, 0, -1},  {-1, 0, 0, -1},  {0, -1, 0, -1},  {-1, -1, 0, -1},
    {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1},
};

alignas(32) inline constexpr double Avx2LaneIndices[4] = {0, 1, 2, 3};

struct Avx2Lanes {
  static constexpr int Lanes = 4;
  using Vec = __m256d;
  static Vec Broadcast(double value) { return _mm256_set1_pd(value); }
  static Vec Mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
  static Vec Add(Vec a, Vec b) { return _mm256_add_pd(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm256_sub_pd(a, b); }
  // m > 4.0 as signed 64-bit integers (vpcmpgtq), its lanes' top bits (vmovmskpd).
  static uint32_t Outside(Vec m, Vec four) {
    const __m256i above = _mm256_cmpgt_epi64(_mm256_castpd_si256(m), _mm256_castpd_si256(four));
    return static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(above)));
  }
  static Vec Select(uint32_t bits, Vec a, Vec b) {
    return _mm256_blendv_pd(a, b, _mm256_load_pd(reinterpret_cast<const double*>(Avx2LaneMasks[bits])));
  }
  static Vec LaneIndices() { return _mm256_load_pd(Avx2LaneIndices); }
};

}  // namespace orv::refilled_lanes
