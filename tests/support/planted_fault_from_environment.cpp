// The fault seam of a test build of orvmark: ORVMARK_PLANTED_FAULT="RUN PASS
// SCENE ROW COLUMN" (run and pass from 1, as the reports count them) makes
// that one count of that run wrong by one. Unset: no fault.
#include <cstdlib>
#include <sstream>

#include "cli/engine/planted_fault.h"

namespace orv::cli {

std::optional<PlantedFault> PlantedFaultOfThisBuild() {
  const char* text = std::getenv("ORVMARK_PLANTED_FAULT");
  if (text == nullptr) return std::nullopt;
  std::istringstream in(text);
  PlantedFault fault{};
  int pass = 0;
  if (!(in >> fault.run >> pass >> fault.row.scene >> fault.row.row >> fault.row.column)) std::abort();
  fault.row.pass = pass - 1;
  return fault;
}

}  // namespace orv::cli
