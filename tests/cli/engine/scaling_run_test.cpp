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

}  // namespace
}  // namespace orv::cli
