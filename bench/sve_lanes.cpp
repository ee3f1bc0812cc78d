// The SVE side of the ARM kernels' benchmark, compiled like the kernel.
#include "bench/lanes_aarch64.h"
#include "bench/steady_lanes_body.h"
#include "kernels/sve_lanes.h"

namespace orv::arm_bench {
namespace {

template <int VectorCount>
uint64_t SveSteadyStateOf(int32_t steps, double doubling) {
  // The lanes of a vector are asked for at run time, since the length of an SVE vector depends on
  // the processor; MostLanes is the compile-time bound for the lane state.
  return SteadyStateOf<sve_lanes::MostLanes>(
      VectorCount * sve_lanes::LanesAVector(), steps,
      [doubling](sve_lanes::LaneState& s, int32_t& g, int32_t deadline) {
        return sve_lanes::SveSteps<VectorCount>(s, doubling, g, deadline);
      });
}

}  // namespace

// Maps a run-time count to its instantiation; a count outside 2, 4, 6 and 8 runs nothing and
// returns 0.
uint64_t SveSteadyState(int vectors, int32_t steps, double doubling) {
  switch (vectors) {
    case 2: return SveSteadyStateOf<2>(steps, doubling);
    case 4: return SveSteadyStateOf<4>(steps, doubling);
    case 6: return SveSteadyStateOf<6>(steps, doubling);
    case 8: return SveSteadyStateOf<8>(steps, doubling);
  }
  return 0;
}

}  // namespace orv::arm_bench
