// The AVX2 kernel: the row algorithm of kernels/refilled_lanes.h on vectors of
// four doubles (ymm registers). This file alone is compiled with -mavx2.
#include "kernels/avx2_kernel.h"

#include <immintrin.h>

#include "kernels/avx2_lanes.h"
#include "kernels/refilled_lanes.h"

namespace orv {
namespace {

// Six vectors in flight: a step's 24 iterations keep the multiply and add
// units busy through the nine-cycle chain of one iteration; the twelve x and
// y vectors then take twelve of the sixteen ymm registers (eight vectors
// would need all sixteen for x and y and spill).
constexpr int VectorCount = 6;

}  // namespace

void Avx2Kernel(const Avx2Constants& constants, double cy, uint32_t* rowBuffer) {
  refilled_lanes::RefilledLanesRow<refilled_lanes::Avx2Lanes, VectorCount>(constants.x0, constants.pixelStep,
                                                          constants.doubling, cy, rowBuffer);
  // GCC clears the upper halves on return from any function that used them;
  // said here too, for the code that follows in SSE.
  _mm256_zeroupper();
}

}  // namespace orv
