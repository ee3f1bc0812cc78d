// What a long run ends with: the exit code of a stress test or a scaling
// measurement.
#include <gtest/gtest.h>

#include <signal.h>

#include "cli/command/outputs.h"

namespace orv::cli {
namespace {

TEST(LongRunExitCode, SignalThenWrongCountThenZero) {
  BenchmarkResult r;
  r.runs.resize(2);
  EXPECT_EQ(LongRunExitCode(r), 0);
  r.runs[1].wrongScenes.push_back({1, 0, 1, 2, {}});
  EXPECT_EQ(LongRunExitCode(r), 1);
  // A signal's code wins; the summary still tells of the errors.
  r.stopSignal = SIGINT;
  EXPECT_EQ(LongRunExitCode(r), 130);
  r.runs.clear();
  r.stopSignal = SIGTERM;
  EXPECT_EQ(LongRunExitCode(r), 143);
}

}  // namespace
}  // namespace orv::cli
