// The kernels a whole run is tested with, each with the rule by which it forms
// real parts and the GrandTotal of its ten passes (tests/support/scene_sums.h).
#pragma once

#include <gtest/gtest.h>

#include "kernels/pair_kernel.h"
#include "kernels/six_lane_kernel.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"

namespace orv {

struct SixLaneRun {
  using Binding = SixLaneWorkerBinding;
  static constexpr reference::RealParts Rule = reference::RealParts::FirstSixByAdditions;
  static constexpr uint32_t GrandTotal = scene_sums::FirstSixByAdditionsGrandTotal;
};

struct PairRun {
  using Binding = PairWorkerBinding;
  static constexpr reference::RealParts Rule = reference::RealParts::ProductRule;
  static constexpr uint32_t GrandTotal = scene_sums::ProductRuleGrandTotal;
};

using WholeRunKernels = ::testing::Types<SixLaneRun, PairRun>;

}  // namespace orv
