// The seam through which a test build of orvmark plants one wrong count, to
// see the run found invalid. The program links cli/engine/no_planted_fault.cpp,
// which plants none; there is no option for it.
#pragma once

#include <optional>

#include "cli/engine/kernel_table.h"

namespace orv::cli {

struct PlantedFault {
  int run;  // from 1
  RowFault row;
};

std::optional<PlantedFault> PlantedFaultOfThisBuild();

}  // namespace orv::cli
