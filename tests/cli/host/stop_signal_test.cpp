// SIGINT, SIGTERM and SIGHUP ask the run to stop once; the second one ends
// the process, as does any one outside a run, removing the pending files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "cli/host/exit_codes.h"
#include "cli/host/signals.h"

namespace orv::cli {
namespace {

TEST(StopSignal, FirstSignalIsRecordedAndTheProcessGoesOn) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    CatchStopSignals();
    EXPECT_FALSE(StopFlag().load());
    EXPECT_EQ(StopSignal(), 0);
    raise(signal);
    EXPECT_TRUE(StopFlag().load());
    EXPECT_EQ(StopSignal(), signal);
    ReleaseStopSignals();
  }
}

// Outside a run, and for a run's second signal, every pending file is
// removed before the signal ends the process.
TEST(StopSignalDeathTest, ASignalOutsideARunRemovesEveryPendingFileAndEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dir = testing::TempDir() + "stop-signal-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  const std::string first = dir + "/.a.json.pending";
  const std::string second = dir + "/.b.png.pending";
  EXPECT_EXIT(
      {
        for (const std::string& path : {first, second}) {
          close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
          TrackPendingFile(path.c_str());
        }
        CatchStopSignals();
        ReleaseStopSignals();
        raise(SIGHUP);
        std::exit(0);  // not reached
      },
      testing::KilledBySignal(SIGHUP), "");
  EXPECT_NE(access(first.c_str(), F_OK), 0);
  EXPECT_NE(access(second.c_str(), F_OK), 0);
  rmdir(dir.c_str());
}

TEST(StopSignalDeathTest, SecondSignalEndsTheProcessAtOnce) {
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
  EXPECT_EQ(ExitCodeForSignal(SIGINT), 130);
  EXPECT_EQ(ExitCodeForSignal(SIGTERM), 143);
  EXPECT_EQ(ExitCodeForSignal(SIGHUP), 129);
}

}  // namespace
}  // namespace orv::cli
