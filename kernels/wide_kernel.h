// What the wide vector kernels (kernels/avx2_kernel.h, kernels/avx512_kernel.h)
// have in common: the constants they take from their worker, and their
// binding into RowWorker (core/row_worker.h).
#pragma once

#include <cstdint>

#include "core/row_worker.h"

namespace orv {

// What a wide kernel takes from its worker, prepared once per worker.
struct WideConstants {
  double x0;
  double pixelStep;
  double doubling;  // 2.0, read at run time: a constant 2.0 would be folded into xy + xy
};

// A row kernel: rowBuffer holds 600 entries of 2400 on entry; on return each
// entry holds the escape count of its column of the row at cy, every real
// part PixelStep * column + x0. Writes nothing else, and returns with the
// upper halves of the vector registers cleared (vzeroupper) for the SSE code
// around it.
using WideRowKernel = void (*)(const WideConstants& constants, double cy, uint32_t* rowBuffer);

template <WideRowKernel Kernel>
struct WideWorkerBinding {
  using Constants = WideConstants;
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    constants = Constants{x0, pixelStep, 2.0};
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) { Kernel(constants, cy, rowBuffer); }
};

// A kernel that runs the worker's row loop itself (RowLoop in
// core/row_worker.h), with pixels of several rows in flight.
using WideRowsKernel = void (*)(const WideConstants& constants, const RowLoop& loop);

template <WideRowKernel Kernel, WideRowsKernel RowsKernel>
struct WideRowsWorkerBinding {
  using Constants = WideConstants;
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    constants = Constants{x0, pixelStep, 2.0};
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) { Kernel(constants, cy, rowBuffer); }
  static void Rows(const Constants& constants, const RowLoop& loop) { RowsKernel(constants, loop); }
};

}  // namespace orv
