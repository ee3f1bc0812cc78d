// The NEON side of the ARM kernels' benchmark, compiled like the kernel.
#include "bench/lanes_aarch64.h"
#include "bench/steady_lanes_body.h"
#include "kernels/neon_lanes.h"

namespace orv::arm_bench {
namespace {

// NeonSteps takes the vector count as a template argument, so each count needs its own
// instantiation; the lanes to fill are that many vectors times the lanes of one.
template <int VectorCount>
uint64_t NeonSteadyStateOf(int32_t steps, double doubling) {
  return SteadyStateOf<neon_lanes::MostLanes>(
      VectorCount * neon_lanes::Lanes, steps, [doubling](neon_lanes::LaneState& s, int32_t& g, int32_t deadline) {
        return neon_lanes::NeonSteps<VectorCount>(s, doubling, g, deadline);
      });
}

}  // namespace

uint64_t NeonSteadyState(int vectors, int32_t steps, double doubling) {
  switch (vectors) {
    case 2: return NeonSteadyStateOf<2>(steps, doubling);
    case 4: return NeonSteadyStateOf<4>(steps, doubling);
    case 6: return NeonSteadyStateOf<6>(steps, doubling);
    case 8: return NeonSteadyStateOf<8>(steps, doubling);
  }
  // Any other count has no instantiation here and gives 0, which SteadyStateOf also returns when
  // its loop stopped early.
  return 0;
}

}  // namespace orv::arm_bench
