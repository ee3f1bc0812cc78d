// The row loop of the ARM vector kernels (kernels/refilled_lanes_aarch64.h)
// with steps of plain scalar C++ on `lanes` lanes instead of NEON's or
// SVE's: the handing out of columns, the counting, the refills and the rows
// in flight held against the reference natively, on any processor, beside
// the runs of the kernels themselves under an emulator.
#pragma once

#include <cstdint>

#include "core/row_worker.h"
#include "kernels/wide_kernel.h"

namespace orv {

// lanes: 1 to 16.
void RefilledRowsOnScalar(int lanes, const WideConstants& constants, const RowLoop& loop);

void RefilledRowsOnScalarRow(const WideConstants& constants, double cy, uint32_t* rowBuffer);
void RefilledRowsOnScalarRows(const WideConstants& constants, const RowLoop& loop);

using RefilledRowsOnScalarBinding = WideRowsWorkerBinding<RefilledRowsOnScalarRow, RefilledRowsOnScalarRows>;

}  // namespace orv
