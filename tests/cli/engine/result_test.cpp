// The record of a timed run: its speed from its iterations and time, and the
// iterations per cycle on each processor from the speed and the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "cli/engine/result.h"

namespace orv::cli {
namespace {

TEST(RunRecord, SpeedIsIterationsOverNanosecondsTimesAThousand) {
  const RunRecord run = TimedRecord(1, std::chrono::nanoseconds(500000000), 9989239400u);  // half a second
  EXPECT_DOUBLE_EQ(run.speed, 19978.4788);
  EXPECT_DOUBLE_EQ(run.Seconds(), 0.5);
}

TEST(IterationsPerCycle, SpeedOverProcessorsAndClock) {
  struct Case {
    double speed;  // million iterations per second
    int processors;
    std::optional<double> mhz;
    std::optional<double> perCycle;
  };
  const Case cases[] = {
      {3300, 1, 3300.0, 1.0},          // one iteration a cycle on one processor
      {66000, 15, 3300.0, 66000.0 / 15 / 3300},  // each of 15 at 4/3 a cycle
      {5000, 1, std::nullopt, std::nullopt},      // no clock measured
      {5000, 0, 3300.0, std::nullopt},            // no processor
      {5000, 1, 0.0, std::nullopt},               // no clock
  };
  for (const Case& c : cases) {
    const std::optional<double> got = IterationsPerCycle(c.speed, c.processors, c.mhz);
    ASSERT_EQ(got.has_value(), c.perCycle.has_value()) << c.speed << " " << c.processors;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.perCycle);
    }
  }
}

}  // namespace
}  // namespace orv::cli
