// What kernels that run the row loop themselves share (core/row_worker.h):
// the row loop of one row and the rows in flight; plain code, outside the
// kernels' instruction-set units, in a member of the library of its own, so
// that only what uses it links it.
#include "core/row_worker.h"

namespace orv {
namespace {

bool ClaimTheRow(void* context, int32_t* row, double* cy) {
  OneRow& one = *static_cast<OneRow*>(context);
  if (one.claimed) return false;
  one.claimed = true;
  *row = 0;
  *cy = one.cy;
  return true;
}

void FinishTheRow(void* context, int32_t, const uint32_t* counts) {
  OneRow& one = *static_cast<OneRow*>(context);
  for (int c = 0; c < ImageSize; ++c) one.rowBuffer[c] = counts[c];
}

}  // namespace

RowLoop OneRowLoop(OneRow& one) { return RowLoop{&ClaimTheRow, &FinishTheRow, &one}; }

bool RowsInFlight::Claim(const RowLoop& loop) {
  const int slot = claimed % Slots;
  if (!loop.Claim(loop.context, &row[slot], &cy[slot])) {
    left = false;
    return false;
  }
  ++claimed;
  return true;
}

}  // namespace orv
