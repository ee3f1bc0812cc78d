// The kernels a whole run is tested with, each with the rule by which it forms
// real parts and the GrandTotal of ten passes: the pass total of the eight
// scenes' reference sums, shifted by 3, ten times.
#pragma once

#include <gtest/gtest.h>

#include "tests/reference.h"

namespace orv {

// A stand-in kernel on the reference, for the run's own wiring.
struct ReferenceWorkerBinding {
  struct Constants {
    double x0, step;
  };
  static void Prepare(Constants& k, double x0, double step) { k = Constants{x0, step}; }
  static void Row(const Constants& k, double cy, uint32_t* rowBuffer) {
    for (int c = 0; c < 600; ++c) rowBuffer[c] = reference::EscapeCount(k.step * c + k.x0, cy);
  }
};

struct ReferenceRun {
  using Binding = ReferenceWorkerBinding;
  static constexpr reference::RealParts Rule = reference::RealParts::ProductRule;
  static constexpr uint32_t GrandTotal = 1248655030u;
};

using WholeRunKernels = ::testing::Types<ReferenceRun>;

}  // namespace orv
