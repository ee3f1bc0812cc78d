// The thread counts of a scaling measurement: doubling from one up to the
// processor count, which ends the list.
#include <gtest/gtest.h>

#include <vector>

#include "cli/engine/scaling_run.h"

namespace orv::cli {
namespace {

TEST(Scaling, ThreadCountsDoubleUpToTheProcessorCount) {
  const struct {
    int processors;
    std::vector<int> counts;
  } cases[] = {
      {1, {1}},
      {2, {1, 2}},
      {3, {1, 2, 3}},
      {4, {1, 2, 4}},          // a power of two is not repeated
      {15, {1, 2, 4, 8, 15}},
      {16, {1, 2, 4, 8, 16}},
      {17, {1, 2, 4, 8, 16, 17}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScalingThreadCounts(c.processors), c.counts) << c.processors;
}

// Where another kind or the SMT siblings begin, the count before is measured
// too: every processor of the kinds before, every core before the siblings.
TEST(Scaling, ThreadCountsStopBeforeEachMarkOfTheOrder) {
  const struct {
    int processors;
    std::vector<OrderMark> marks;
    std::vector<int> counts;
  } cases[] = {
      // 6 + 2 cores of two kinds: all six of the first.
      {8, {{7, "efficient", false}}, {1, 2, 4, 6, 8}},
      // 8 performance cores with SMT and 16 efficient: 8 and 16 are there already.
      {32, {{9, "performance", true}, {17, "efficient", false}}, {1, 2, 4, 8, 16, 32}},
      // 1 + 3 + 4: the prime core alone, then with the three.
      {8, {{2, "Arm Cortex-A715", false}, {5, "Arm Cortex-A510", false}}, {1, 2, 4, 8}},
      // 12 cores with SMT: the 12 before the siblings.
      {24, {{13, "AMD Ryzen 9", true}}, {1, 2, 4, 8, 12, 16, 24}},
      // A mark past the most threads measured adds nothing.
      {4, {{7, "efficient", false}}, {1, 2, 4}},
      // A mark at the first processor (nothing before it) adds nothing.
      {3, {{1, "efficient", false}}, {1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScalingThreadCounts(c.processors, c.marks), c.counts) << c.processors;
}

}  // namespace
}  // namespace orv::cli
