// SIGINT and SIGTERM ask the run to stop once; the second one ends the process.
#include <gtest/gtest.h>

#include <signal.h>

#include "cli/host/exit_codes.h"
#include "cli/host/signals.h"

namespace orv::cli {
namespace {

TEST(StopSignal, FirstSignalIsRecordedAndTheProcessGoesOn) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // Both rounds run in one process, so the flag and the recorded signal must start clear again
    // the second time.
    CatchStopSignals();
    EXPECT_FALSE(StopFlag().load());
    EXPECT_EQ(StopSignal(), 0);
    // raise returns only after the handler has run, so the checks need no waiting.
    raise(signal);
    EXPECT_TRUE(StopFlag().load());
    EXPECT_EQ(StopSignal(), signal);
    ReleaseStopSignals();
  }
}

TEST(StopSignal, ReleasePutsBackTheEarlierHandlers) {
  struct sigaction before {};
  // With no new action given, this only reads the current one.
  sigaction(SIGTERM, nullptr, &before);
  CatchStopSignals();
  ReleaseStopSignals();
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(StopSignalDeathTest, SecondSignalEndsTheProcessAtOnce) {
  // This style runs the test afresh in a new process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CatchStopSignals();
        raise(SIGINT);
        raise(SIGTERM);
        std::exit(0);  // not reached
      },
      testing::KilledBySignal(SIGTERM), "");
}

TEST(StopSignal, ExitCodesAreThoseAShellReports) {
  // A shell reports 128 plus the signal's number: 128 + 2 and 128 + 15.
  EXPECT_EQ(ExitCodeForSignal(SIGINT), 130);
  EXPECT_EQ(ExitCodeForSignal(SIGTERM), 143);
}

}  // namespace
}  // namespace orv::cli
