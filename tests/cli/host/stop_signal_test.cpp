// SIGINT, SIGTERM, SIGHUP and every other signal whose default ends the
// process ask the run to stop once; the second one ends the process, as does
// any one outside a run, removing the pending files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "cli/host/exit_codes.h"
#include "cli/host/signals.h"
#include "tests/support/program_harness.h"

namespace orv::cli {
namespace {

// Every signal whose default ends the process, as they are named in the
// summary and the JSON: the three of the terminal and kill, the others of
// that kind, and a real-time one.
struct Ending {
  int signal;
  const char* name;
};
const Ending EndingSignals[] = {
    {SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},
    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGXCPU, "SIGXCPU"},
    {SIGXFSZ, "SIGXFSZ"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
};

TEST(StopSignal, FirstSignalIsRecordedAndTheProcessGoesOn) {
  std::vector<Ending> cases(std::begin(EndingSignals), std::end(EndingSignals));
  cases.push_back({SIGRTMIN + 1, nullptr});
  for (const Ending& c : cases) {
    SCOPED_TRACE(c.signal);
    CatchStopSignals();
    EXPECT_FALSE(StopFlag().load());
    EXPECT_EQ(StopSignal(), 0);
    raise(c.signal);
    EXPECT_TRUE(StopFlag().load());
    EXPECT_EQ(StopSignal(), c.signal);
    ReleaseStopSignals();
    EXPECT_EQ(SignalName(c.signal), c.name ? c.name : "signal " + std::to_string(c.signal));
  }
}

// How a child process ended: the signal that ended it, or 0 when it exited.
int SignalThatEnded(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Outside a run, and for a run's second signal, every pending file is
// removed before the signal ends the process: in a child, which made and
// tracked them, for a signal of each kind.
TEST(StopSignal, ASignalOutsideARunRemovesEveryPendingFileAndEnds) {
  program_harness::TestDirectory directory("stop-signal-");
  const std::string first = directory.Work(".a.json.pending").string();
  const std::string second = directory.Work(".b.png.pending").string();
  for (const int signal : {SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU}) {
    SCOPED_TRACE(signal);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      for (const std::string& path : {first, second}) {
        close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
        TrackPendingFile(path.c_str());
      }
      CatchStopSignals();
      ReleaseStopSignals();
      raise(signal);
      _exit(0);  // not reached
    }
    EXPECT_EQ(SignalThatEnded(child), signal);
    EXPECT_EQ(directory.NamesInWork(), std::vector<std::string>{});
  }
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
  EXPECT_EQ(ExitCodeForSignal(SIGQUIT), 131);
}

}  // namespace
}  // namespace orv::cli
