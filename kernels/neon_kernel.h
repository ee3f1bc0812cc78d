// The NEON kernel: escape counts on 64-bit ARM's AdvSIMD unit, four vectors
// of two doubles, each lane refilled with the next column (of the row, or of
// the worker's next row) as soon as its pixel is finished. Its code is
// compiled for plain armv8-a (without fused multiply-adds) in its own
// translation unit; every aarch64 processor runs it.
#pragma once

#include <cstdint>

#include "kernels/wide_kernel.h"

namespace orv {

using NeonConstants = WideConstants;

// The row kernel (WideRowKernel in kernels/wide_kernel.h).
void NeonKernel(const NeonConstants& constants, double cy, uint32_t* rowBuffer);

// The worker's row loop (RowLoop in core/row_worker.h), lanes running on
// from one row into the next.
void NeonRows(const NeonConstants& constants, const RowLoop& loop);
// The same with `vectors` (1 to 8) vectors in flight instead of four: what
// the tests and the benchmark vary.
void NeonRowsWith(int vectors, const NeonConstants& constants, const RowLoop& loop);

using NeonWorkerBinding = WideRowsWorkerBinding<NeonKernel, NeonRows>;

}  // namespace orv
