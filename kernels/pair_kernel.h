// The x87 escape-time kernel of orvmark-fpu: two pixels in flight, in slots A
// and B, each given two iterations per loop turn; |z|^2 of the first is kept
// as the slot's SavedMagnitude, only the second is tested, and a look-back at
// the saved value corrects the count of an escape found there by one.
#pragma once

#include <cstdint>

namespace orv {

// Leaves in each of the 600 entries of rowBuffer, all 2400 on entry, the
// escape count of column c, whose point is (pixelStep * c + x0, cy).
// Writes nothing else. Runs the x87 unit at 53-bit precision and gives the
// caller back its control word and an empty register stack.
void PairKernel(double x0, double pixelStep, double cy, uint32_t* rowBuffer);

// Binds PairKernel into RowWorker: RowWorker<PairWorkerBinding> is the worker
// of orvmark-fpu.
struct PairWorkerBinding {
  struct Constants {
    double x0;
    double pixelStep;
  };
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    constants.x0 = x0;
    constants.pixelStep = pixelStep;
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    PairKernel(constants.x0, constants.pixelStep, cy, rowBuffer);
  }
};

}  // namespace orv
