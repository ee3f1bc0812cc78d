/*
 * Computes one row of counts by instantiating the shared row template.
 */
#include "tests/kernels/refilled_lanes_on_avx2.h"

#include <immintrin.h>

#include "kernels/avx2_lanes.h"
#include "kernels/refilled_lanes_x86.h"

namespace orv {

void RefilledLanesOnAvx2(double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  refilled_lanes::RefilledLanesRow<refilled_lanes::Avx2Lanes, 4>(x0, pixelStep, doubling, cy, rowBuffer);
  // Dirty upper ymm halves would slow later SSE code and fail ReturnsWithTheUpperHalvesCleared.
  _mm256_zeroupper();
}

}  // namespace orv
