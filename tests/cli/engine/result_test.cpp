// The record of a timed run: its speed from its iterations and time, the
// iterations per cycle on each processor from the speed and the clock, and
// each kind of core's share of a run's work.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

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

// A machine of two kinds, 0-1 performance and 2-5 efficient, with 6 in no
// kind: each kind's processors and iterations over the two runs, in the
// kinds' order, the unlisted processor last.
TEST(WorkByKind, EachKindsIterationsOverEveryRunsInTheKindsOrder) {
  BenchmarkResult result;
  result.context.machine.coreKinds = {{"performance", {0, 1}, 1024, std::nullopt},
                                      {"efficient", {2, 3, 4, 5}, 512, std::nullopt}};
  RunRecord first;
  first.processorIterations = {{0, 300}, {1, 300}, {2, 100}, {3, 100}, {6, 200}};
  RunRecord second;
  second.processorIterations = {{0, 200}, {1, 200}, {2, 50}, {3, 50}};
  result.runs = {first, second};
  const std::vector<KindWork> work = result.WorkByKind();
  ASSERT_EQ(work.size(), 3u);
  EXPECT_EQ(work[0].kind, "performance");
  EXPECT_EQ(work[0].processors, 2);
  EXPECT_EQ(work[0].iterations, 1000u);
  EXPECT_DOUBLE_EQ(work[0].share, 1000.0 / 1500);
  EXPECT_EQ(work[1].kind, "efficient");
  EXPECT_EQ(work[1].processors, 2);  // of the four, those the workers were bound to
  EXPECT_EQ(work[1].iterations, 300u);
  EXPECT_EQ(work[2].kind, "");
  EXPECT_EQ(work[2].processors, 1);
  EXPECT_EQ(work[2].iterations, 200u);
  EXPECT_DOUBLE_EQ(work[0].share + work[1].share + work[2].share, 1.0);

  // Workers left unbound: no kind can be told.
  result.runs[1].processorIterations = {{-1, 1000}};
  EXPECT_TRUE(result.WorkByKind().empty());
  // No runs: nothing.
  result.runs.clear();
  EXPECT_TRUE(result.WorkByKind().empty());
}

}  // namespace
}  // namespace orv::cli
