// The NEON kernel. This file alone is compiled for plain armv8-a
// (-ffp-contract=off: no fmla, no fmadd).
//
//   z1 = c = (cx, cy), z(k+1) = z(k)^2 + c; the count of a pixel is the first
//   k <= 2400 with |z(k)|^2 > 4.0, and 2400 when there is none.
//
// One iteration, every operation rounded to double on its own:
//
//   xx = x * x,  yy = y * y,  xy = x * y
//   m  = xx + yy             (|z|^2 of the z that entered the iteration)
//   x  = (xx - yy) + cx
//   y  = xy * 2.0 + cy       (xy * 2.0 is bit for bit xy + xy)
//
// Four vectors of two lanes carry eight pixels, each lane on its own: the
// steps in neon_lanes.h, the row loop, the counting and the refills in
// refilled_lanes_aarch64.h.
//
// Why four: an iteration is a chain of three dependent operations (x * y,
// * 2.0, + cy: 3 + 3 + 2 cycles on Neoverse N1 and V1, whose FMUL takes 3
// cycles and FADD 2), and a vector's iteration is 8 floating-point
// operations and a compare. Neoverse V1 and V2 issue four 128-bit
// floating-point operations a cycle (N1 and N2 two): 9 / 4 = 2.25 cycles of
// issue a vector, so 8 / 2.25 = 3.6 vectors keep the pipes full there; N1
// needs two. The benchmark (bench/arm_vector_bench.cpp, NeonSteadyState and
// NeonPassWithVectors) is there to settle it on real hardware; the figures
// of an emulator say nothing about it.
#include "kernels/neon_kernel.h"

#include "kernels/neon_lanes.h"
#include "kernels/refilled_lanes_aarch64.h"

namespace orv {
namespace {

constexpr int KernelVectors = 4;

template <int VectorCount>
void NeonRowsOf(const NeonConstants& constants, const RowLoop& loop) {
  const double doubling = constants.doubling;
  refilled_rows::RefilledRows<neon_lanes::MostLanes>(
      constants, loop, VectorCount * neon_lanes::Lanes,
      [doubling](neon_lanes::LaneState& s, int32_t& g, int32_t deadline) {
        return neon_lanes::NeonSteps<VectorCount>(s, doubling, g, deadline);
      });
}

}  // namespace

void NeonRowsWith(int vectors, const NeonConstants& constants, const RowLoop& loop) {
  switch (vectors) {
    case 1: return NeonRowsOf<1>(constants, loop);
    case 2: return NeonRowsOf<2>(constants, loop);
    case 3: return NeonRowsOf<3>(constants, loop);
    case 4: return NeonRowsOf<4>(constants, loop);
    case 5: return NeonRowsOf<5>(constants, loop);
    case 6: return NeonRowsOf<6>(constants, loop);
    case 7: return NeonRowsOf<7>(constants, loop);
    default: return NeonRowsOf<8>(constants, loop);
  }
}

void NeonRows(const NeonConstants& constants, const RowLoop& loop) { NeonRowsOf<KernelVectors>(constants, loop); }

void NeonKernel(const NeonConstants& constants, double cy, uint32_t* rowBuffer) {
  OneRow one{cy, rowBuffer, false};
  NeonRows(constants, OneRowLoop(one));
}

}  // namespace orv
