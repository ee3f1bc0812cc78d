// The six-lane kernel as orvmark runs it: in a process that runs AVX code
// too (the wide kernels, the C library's string functions), which can leave
// the upper halves of the vector registers dirty. Legacy-encoded SSE2
// arithmetic runs at half speed on some processors while they are; before
// each row, where the processor has the AVX state, vzeroupper clears them
// (it leaves the low 128 bits, and so the row's cy, as they are).
//
// orvmark-sse2 binds the kernel alone (SixLaneWorkerBinding,
// kernels/six_lane_kernel.h): it runs no AVX code, and its one question of
// the processor is the SSE2 flag.
#pragma once

#include <cstdint>

#include "kernels/six_lane_kernel.h"

namespace orv {

// What a worker of orvmark's six-lane kernel prepares once.
struct SixLaneBesideAvxConstants {
  SixLaneConstants kernel;
  bool clearUpperVectorState;  // ProcessorInstructionSets.avxState: vzeroupper exists
};

// The kernel's constants for a scene whose column 0 lies at x0, and whether
// to clear the upper halves, from ProcessorInstructionSets
// (core/instruction_sets.h), asked once before the run; until then
// vzeroupper is never issued.
void PrepareSixLaneBesideAvx(SixLaneBesideAvxConstants& constants, double x0, double pixelStep);

// vzeroupper, alone: the one VEX instruction of orvmark's baseline code.
// Only where the processor has the AVX state.
void ClearUpperVectorState();

// Binds the kernel into orvmark's workers (kernels/kernel_bindings.h).
struct SixLaneBesideAvxWorkerBinding {
  using Constants = SixLaneBesideAvxConstants;
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    PrepareSixLaneBesideAvx(constants, x0, pixelStep);
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    if (constants.clearUpperVectorState) ClearUpperVectorState();
    SixLaneKernel(constants.kernel, cy, rowBuffer);
  }
};

}  // namespace orv
