// The AVX-512 kernel: the row algorithm of kernels/refilled_lanes.h on
// vectors of eight doubles (zmm registers), the tests and refills in mask
// registers. This file alone is compiled with -mavx512f.
#include "kernels/avx512_kernel.h"

#include <immintrin.h>

#include "kernels/avx512_lanes.h"
#include "kernels/refilled_lanes.h"

namespace orv {
namespace {

// Four vectors in flight: 32 lanes, against 24 for AVX2. Each zmm operation
// does the work of two ymm ones, so four vectors give as much work per step
// to hide the chain of one iteration, with fewer lanes idle at a row's end.
constexpr int VectorCount = 4;

}  // namespace

void Avx512Kernel(const Avx512Constants& constants, double cy, uint32_t* rowBuffer) {
  refilled_lanes::RefilledLanesRow<refilled_lanes::Avx512Lanes, VectorCount>(constants.x0, constants.pixelStep,
                                                            constants.doubling, cy, rowBuffer);
  _mm256_zeroupper();
}

}  // namespace orv
