#include "tests/kernels/refilled_rows_on_scalar.h"

#include "core/scenes.h"
#include "kernels/refilled_lanes_aarch64.h"

namespace orv {
namespace {

constexpr int MostLanes = 16;
constexpr int RowLanes = 8;  // the lanes of a row kernel's run, as NEON's four vectors

using LaneState = refilled_rows::Lanes<MostLanes>;

// The steps of refilled_rows::RefilledRows, one lane after another:
//   xx = x * x, yy = y * y, xy = x * y, m = xx + yy (tested > 4.0),
//   x = (xx - yy) + cx, y = xy * 2.0 + cy.
int ScalarSteps(LaneState& s, int lanes, double doubling, int32_t& g, int32_t deadline) {
  int32_t step = g;
  bool outside[MostLanes];
  for (;;) {
    bool any = false;
    for (int l = 0; l < lanes; ++l) {
      const double xx = s.x[l] * s.x[l];
      const double yy = s.y[l] * s.y[l];
      const double xy = s.x[l] * s.y[l];
      const double m = xx + yy;
      s.y[l] = xy * doubling + s.cy[l];
      s.x[l] = (xx - yy) + s.cx[l];
      outside[l] = m > BailoutSquared;
      any = any || outside[l];
    }
    if (any || step == deadline) break;
    ++step;
  }
  int found = 0;
  for (int l = 0; l < lanes; ++l) {
    if (outside[l]) s.outside[found++] = l;
  }
  g = step;
  return found;
}

}  // namespace

void RefilledRowsOnScalar(int lanes, const WideConstants& constants, const RowLoop& loop) {
  const double doubling = constants.doubling;
  refilled_rows::RefilledRows<MostLanes>(constants, loop, lanes, [lanes, doubling](LaneState& s, int32_t& g, int32_t deadline) {
    return ScalarSteps(s, lanes, doubling, g, deadline);
  });
}

void RefilledRowsOnScalarRows(const WideConstants& constants, const RowLoop& loop) {
  RefilledRowsOnScalar(RowLanes, constants, loop);
}

void RefilledRowsOnScalarRow(const WideConstants& constants, double cy, uint32_t* rowBuffer) {
  OneRow one{cy, rowBuffer, false};
  RefilledRowsOnScalarRows(constants, OneRowLoop(one));
}

}  // namespace orv
