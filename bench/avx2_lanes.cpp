// The AVX2 side of the wide kernels' benchmark, compiled like the kernel.
#include "bench/lanes_bench_body.h"
#include "bench/lanes_x86.h"
#include "kernels/avx2_lanes.h"

namespace orv::wide_bench {

uint64_t Avx2SteadyState(int vectors, int32_t steps, double doubling) {
  return SteadyStateWith<refilled_lanes::Avx2Lanes>(vectors, steps, doubling);
}

void Avx2RowWith(int vectors, double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer) {
  RowWithVectors<refilled_lanes::Avx2Lanes>(vectors, x0, pixelStep, doubling, cy, rowBuffer);
}

}  // namespace orv::wide_bench
