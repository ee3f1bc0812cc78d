// The SVE kernel: escape counts on 64-bit ARM's Scalable Vector Extension,
// four vectors of as many doubles as the processor's vector length holds
// (2 to 32), each lane refilled with the next column (of the row, or of the
// worker's next row) as soon as its pixel is finished; the same code for
// every vector length. Its code is compiled for armv8-a with SVE (without
// fused multiply-adds) in its own translation unit; call it only where the
// processor has SVE (kernels/kernel_choice.h).
#pragma once

#include <cstdint>

#include "kernels/wide_kernel.h"

namespace orv {

using SveConstants = WideConstants;

// The row kernel (WideRowKernel in kernels/wide_kernel.h).
void SveKernel(const SveConstants& constants, double cy, uint32_t* rowBuffer);

// The worker's row loop (RowLoop in core/row_worker.h), lanes running on
// from one row into the next.
void SveRows(const SveConstants& constants, const RowLoop& loop);
// The same with `vectors` (1 to 8) vectors in flight instead of four: what
// the tests and the benchmark vary.
void SveRowsWith(int vectors, const SveConstants& constants, const RowLoop& loop);

// Doubles in one of this processor's SVE vectors (SVE only).
int SveLanesAVector();

using SveWorkerBinding = WideRowsWorkerBinding<SveKernel, SveRows>;

}  // namespace orv
