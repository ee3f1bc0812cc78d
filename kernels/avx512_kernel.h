// The AVX-512 kernel: the escape counts of one row with 32 pixels in flight,
// four vectors of eight doubles, each lane refilled with the next column as
// soon as its pixel is finished; mask registers hold the escape tests and
// steer the refills. Every column's real part is PixelStep * column + x0.
// Its code is compiled for AVX-512 F (without FMA) in its own translation
// unit; call it only where ProcessorInstructionSets.avx512 holds
// (kernels/kernel_choice.h).
#pragma once

#include <cstdint>

namespace orv {

// What the kernel takes from its worker, prepared once per worker.
struct Avx512Constants {
  double x0;
  double pixelStep;
  double doubling;  // 2.0, read at run time: a constant 2.0 would be folded into xy + xy
};

// The row kernel: rowBuffer holds 600 entries of 2400 on entry; on return
// each entry holds the escape count of its column of the row at cy. Writes
// nothing else, and returns with the upper halves of the vector registers
// cleared (vzeroupper) for the SSE code around it.
void Avx512Kernel(const Avx512Constants& constants, double cy, uint32_t* rowBuffer);

// Binds the kernel into RowWorker (core/row_worker.h).
struct Avx512WorkerBinding {
  using Constants = Avx512Constants;
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    constants = Constants{x0, pixelStep, 2.0};
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    Avx512Kernel(constants, cy, rowBuffer);
  }
};

}  // namespace orv
