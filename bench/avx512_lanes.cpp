// The AVX-512 side of the wide kernels' benchmark, compiled like the kernel.
#include "bench/lanes_bench_body.h"
#include "bench/wide_lanes.h"
#include "kernels/avx512_lanes.h"

uint64_t orv::wide_bench::Avx512SteadyState(int vectors, int32_t steps, double doubling) {
  return SteadyStateWith<refilled_lanes::Avx512Lanes>(vectors, steps, doubling);
}
