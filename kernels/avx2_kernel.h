// The AVX2 kernel: escape counts with 24 pixels in flight, six vectors of
// four doubles, each lane refilled with the next column (of the row, or of
// the worker's next row) as soon as its pixel is finished. Its code is compiled for AVX2 (without FMA) in its
// own translation unit; call it only where ProcessorInstructionSets.avx2
// holds (kernels/kernel_choice.h).
#pragma once

#include <cstdint>

#include "kernels/wide_kernel.h"

namespace orv {

using Avx2Constants = WideConstants;

// The row kernel (WideRowKernel in kernels/wide_kernel.h).
void Avx2Kernel(const Avx2Constants& constants, double cy, uint32_t* rowBuffer);

// The worker's row loop (RowLoop in core/row_worker.h), lanes running on
// from one row into the next.
void Avx2Rows(const Avx2Constants& constants, const RowLoop& loop);

using Avx2WorkerBinding = WideRowsWorkerBinding<Avx2Kernel, Avx2Rows>;

}  // namespace orv
