// The SVE kernel. This file alone is compiled for armv8-a with SVE
// (-ffp-contract=off: no fmla, fmad or fmadd).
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
// Four vectors of svcntd() lanes carry 8 to 128 pixels, each lane on its
// own: the steps in sve_lanes.h (escape tests into predicates, the lanes
// outside listed by a compact under them), the row loop, the counting and
// the refills in refilled_lanes_aarch64.h.
//
// Why four: an iteration is a chain of three dependent operations (x * y,
// * 2.0, + cy: 3 + 3 + 2 cycles on Neoverse V1 and V2), and a vector's
// iteration is 8 floating-point operations and a compare. Neoverse V1 issues
// two 256-bit SVE operations a cycle, V2 four of 128 bits (N2 two): 4.5 and
// 2.25 cycles of issue a vector, so 2 and 3.6 vectors keep the pipes full.
// A64FX (512 bits, 9-cycle multiplies and adds) would want six. The
// benchmark (bench/arm_vector_bench.cpp, SveSteadyState and
// SvePassWithVectors) is there to settle it on real hardware; the figures of
// an emulator say nothing about it.
#include "kernels/sve_kernel.h"

#include "kernels/refilled_lanes_aarch64.h"
#include "kernels/sve_lanes.h"

namespace orv {
namespace {

constexpr int KernelVectors = 4;

template <int VectorCount>
void SveRowsOf(const SveConstants& constants, const RowLoop& loop) {
  const double doubling = constants.doubling;
  refilled_rows::RefilledRows<sve_lanes::MostLanes>(
      constants, loop, VectorCount * sve_lanes::LanesAVector(),
      [doubling](sve_lanes::LaneState& s, int32_t& g, int32_t deadline) {
        return sve_lanes::SveSteps<VectorCount>(s, doubling, g, deadline);
      });
}

}  // namespace

void SveRowsWith(int vectors, const SveConstants& constants, const RowLoop& loop) {
  switch (vectors) {
    case 1: return SveRowsOf<1>(constants, loop);
    case 2: return SveRowsOf<2>(constants, loop);
    case 3: return SveRowsOf<3>(constants, loop);
    case 4: return SveRowsOf<4>(constants, loop);
    case 5: return SveRowsOf<5>(constants, loop);
    case 6: return SveRowsOf<6>(constants, loop);
    case 7: return SveRowsOf<7>(constants, loop);
    default: return SveRowsOf<8>(constants, loop);
  }
}

void SveRows(const SveConstants& constants, const RowLoop& loop) { SveRowsOf<KernelVectors>(constants, loop); }

void SveKernel(const SveConstants& constants, double cy, uint32_t* rowBuffer) {
  OneRow one{cy, rowBuffer, false};
  SveRows(constants, OneRowLoop(one));
}

int SveLanesAVector() { return sve_lanes::LanesAVector(); }

}  // namespace orv
