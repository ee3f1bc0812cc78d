/*
 * Gives builds linked with it no fault to plant.
 */
#include "cli/engine/planted_fault.h"

namespace orv::cli {

std::optional<PlantedFault> PlantedFaultOfThisBuild() { return std::nullopt; }

}  // namespace orv::cli
