// The AVX2 kernel: the row algorithm of kernels/refilled_lanes.h on vectors of
// four doubles (ymm registers). This file alone is compiled with -mavx2.
#include "kernels/avx2_kernel.h"

#include <immintrin.h>

#include "kernels/refilled_lanes.h"

namespace orv {
namespace {

// Six vectors in flight: a step's 24 iterations keep the multiply and add
// units busy through the nine-cycle chain of one iteration; the twelve x and
// y vectors then take twelve of the sixteen ymm registers (eight vectors
// would need all sixteen for x and y and spill).
constexpr int VectorCount = 6;

// Lane l of the mask of `bits`: all ones when bit l is set.
alignas(32) constexpr int64_t LaneMasks[16][4] = {
    {0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},
    {0, 0, -1, 0},  {-1, 0, -1, 0},  {0, -1, -1, 0},  {-1, -1, -1, 0},
    {0, 0, 0, -1},  {-1, 0, 0, -1},  {0, -1, 0, -1},  {-1, -1, 0, -1},
    {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1},
};

// Lane l: how many of the lanes below l are set in the index (for set lanes).
alignas(32) constexpr double LaneRanks[16][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0},
    {0, 0, 1, 0}, {0, 1, 2, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 2},
    {0, 0, 0, 1}, {0, 0, 1, 2}, {0, 0, 1, 2}, {0, 1, 2, 3},
};

alignas(32) constexpr double Indices[4] = {0, 1, 2, 3};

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
    return _mm256_blendv_pd(a, b, _mm256_load_pd(reinterpret_cast<const double*>(LaneMasks[bits])));
  }
  static Vec Ranks(uint32_t bits) { return _mm256_load_pd(LaneRanks[bits]); }
  static Vec LaneIndices() { return _mm256_load_pd(Indices); }
};

}  // namespace

void Avx2Kernel(const Avx2Constants& constants, double cy, uint32_t* rowBuffer) {
  refilled_lanes::RefilledLanesRow<Avx2Lanes, VectorCount>(constants.x0, constants.pixelStep,
                                                          constants.doubling, cy, rowBuffer);
  // GCC clears the upper halves on return from any function that used them;
  // said here too, for the code that follows in SSE.
  _mm256_zeroupper();
}

}  // namespace orv
