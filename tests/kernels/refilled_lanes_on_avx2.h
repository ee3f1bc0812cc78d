// The plain row algorithm of the wide kernels (kernels/refilled_lanes_x86.h) on
// AVX2 lanes, four vectors: the template the AVX2 kernel follows step for
// step and whose counting the AVX-512 kernel keeps, held against the
// reference on any processor with AVX2. Compiled with -mavx2.
#pragma once

#include <cstdint>

namespace orv {

void RefilledLanesOnAvx2(double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer);

struct RefilledLanesOnAvx2Binding {
  struct Constants {
    double x0, pixelStep, doubling;
  };
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    constants = Constants{x0, pixelStep, 2.0};
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    RefilledLanesOnAvx2(constants.x0, constants.pixelStep, constants.doubling, cy, rowBuffer);
  }
};

}  // namespace orv
