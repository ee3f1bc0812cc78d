/*
 * Sets up a worker's six-lane constants and the flag that gates vzeroupper before each row.
 */
#include "kernels/six_lane_beside_avx.h"

#include "core/instruction_sets.h"

namespace orv {

void PrepareSixLaneBesideAvx(SixLaneBesideAvxConstants& constants, double x0, double pixelStep) {
  PrepareSixLaneConstants(constants.kernel, x0, pixelStep);
  // Copied here, so processor detection must come first; a later change never reaches this worker.
  constants.clearUpperVectorState = ProcessorInstructionSets.avxState;
}

void ClearUpperVectorState() { asm volatile("vzeroupper"); }

}  // namespace orv
