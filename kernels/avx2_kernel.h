// The AVX2 kernel: the escape counts of one row with 24 pixels in flight, six
// vectors of four doubles, each lane refilled with the next column as soon as
// its pixel is finished. Its code is compiled for AVX2 (without FMA) in its
// own translation unit; call it only where ProcessorInstructionSets.avx2
// holds (kernels/kernel_choice.h).
#pragma once

#include <cstdint>

#include "kernels/wide_kernel.h"

namespace orv {

using Avx2Constants = WideConstants;

// The row kernel (WideRowKernel in kernels/wide_kernel.h).
void Avx2Kernel(const Avx2Constants& constants, double cy, uint32_t* rowBuffer);

using Avx2WorkerBinding = WideWorkerBinding<Avx2Kernel>;

}  // namespace orv
