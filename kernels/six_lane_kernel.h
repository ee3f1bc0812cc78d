// The six-lane kernel of orvmark-sse2: the escape counts of one row, with six
// pixels in flight as three pairs of SSE2 packed doubles.
//
//   z1 = c = (cx, cy), z(k+1) = z(k)^2 + c; the count of a pixel is the first
//   k <= 2400 with |z(k)|^2 > 4.0, and 2400 when there is none.
//
// The real parts of columns 0..5 are formed by additions, x0 + LaneOffsets
// then + PairStride twice; every later column by PixelStep * column + x0.
#pragma once

#include <cstdint>

namespace orv {

// What the kernel takes from its worker, prepared once per worker. The
// two-lane constants lie on 16-byte boundaries for aligned vector loads.
struct SixLaneConstants {
  alignas(16) double bailout[2];      // (4.0, 4.0)
  alignas(16) double doubling[2];     // (2.0, 2.0)
  alignas(16) double laneOffsets[2];  // (0, PixelStep): lane 1 of a pair is one column on
  alignas(16) double pairStride[2];   // (PixelStep + PixelStep) in both lanes: one pair on
  uint32_t allOnes;                   // 0xFFFFFFFF, the count source of a run-out half
  double x0;
  double pixelStep;
};

// Fills the constants for a scene whose column 0 lies at x0.
void PrepareSixLaneConstants(SixLaneConstants& constants, double x0, double pixelStep);

// The row kernel: rowBuffer holds 600 entries of 2400 on entry; on return
// each entry holds the escape count of its column of the row at cy. Writes
// nothing else.
void SixLaneKernel(const SixLaneConstants& constants, double cy, uint32_t* rowBuffer);

// Binds the kernel into RowWorker (core/row_worker.h): RowWorker<SixLaneWorkerBinding>
// is the worker of orvmark-sse2. orvmark, which runs AVX code in the same
// process, binds it with a vzeroupper before each row
// (kernels/six_lane_beside_avx.h).
struct SixLaneWorkerBinding {
  using Constants = SixLaneConstants;
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    PrepareSixLaneConstants(constants, x0, pixelStep);
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    SixLaneKernel(constants, cy, rowBuffer);
  }
};

}  // namespace orv
