// The AVX-512 kernel: escape counts with 64 pixels in flight, eight vectors
// of eight doubles; mask registers hold the escape tests and steer the
// refills, so that a lane takes the next column (of the row, or of the
// worker's next row) as soon as its pixel is finished. Its code is compiled for AVX-512 F and VL (without FMA)
// in its own translation unit; call it only where
// ProcessorInstructionSets.avx512 holds (kernels/kernel_choice.h).
#pragma once

#include <cstdint>

#include "kernels/wide_kernel.h"

namespace orv {

using Avx512Constants = WideConstants;

// The row kernel (WideRowKernel in kernels/wide_kernel.h).
void Avx512Kernel(const Avx512Constants& constants, double cy, uint32_t* rowBuffer);

// The same with `vectors` (1 to 8) vectors in flight instead of eight: what
// the benchmark compares.
void Avx512KernelWith(int vectors, const Avx512Constants& constants, double cy, uint32_t* rowBuffer);

// The worker's row loop: its rows from loop.Claim, each one's counts to
// loop.Finish once all of its columns are done, lanes running on from one
// row into the next.
void Avx512Rows(const Avx512Constants& constants, const RowLoop& loop);
// The same with `vectors` (1 to 8) vectors in flight.
void Avx512RowsWith(int vectors, const Avx512Constants& constants, const RowLoop& loop);

using Avx512WorkerBinding = WideRowsWorkerBinding<Avx512Kernel, Avx512Rows>;

}  // namespace orv
