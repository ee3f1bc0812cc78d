// The portable kernel: plain C++, no intrinsics and no assembly, the kernel of
// every processor the benchmark has no vector kernel for (and, on the others,
// a cross-check of theirs). A few pixels of the row in flight, each its own
// chain of dependent operations, so that the processor can overlap them; a
// finished chain takes the row's next column at once.
//
//   z1 = c = (cx, cy), z(k+1) = z(k)^2 + c; the count of a pixel is the first
//   k <= 2400 with |z(k)|^2 > 4.0, and 2400 when there is none.
//
// Every real part is PixelStep * column + x0 (the product rule), as in the
// x86 wide kernels: a pass totals 998,924,025.
#pragma once

#include <cstdint>

namespace orv {

// What the kernel takes from its worker, prepared once per worker.
struct PortableConstants {
  double x0;
  double pixelStep;
};

// The row kernel: rowBuffer holds 600 entries of 2400 on entry; on return
// each entry holds the escape count of its column of the row at cy. Writes
// nothing else.
void PortableKernel(const PortableConstants& constants, double cy, uint32_t* rowBuffer);

// Binds the kernel into a row worker (core/row_worker.h).
struct PortableWorkerBinding {
  using Constants = PortableConstants;
  static void Prepare(Constants& constants, double x0, double pixelStep) { constants = Constants{x0, pixelStep}; }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    PortableKernel(constants, cy, rowBuffer);
  }
};

}  // namespace orv
