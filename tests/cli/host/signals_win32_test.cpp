// The console's events as the stop signals, on Windows (under Wine): each
// event's signal, name and exit code; during a run the first event stops
// it, by the handler routine itself and, where a console is there to send
// it, by a real Ctrl-C (GenerateConsoleCtrlEvent); outside a run and for a
// second event the pending files are removed and the process ends with the
// event's code; a closed console's handler waits for the run to end, and
// ends a run that does not within the few seconds Windows gives.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "cli/host/console_events.h"
#include "cli/host/exit_codes.h"
#include "cli/host/output_file.h"
#include "cli/host/signals.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

// Each event as docs/orvmark-windows.md tells it: the signal it stands for, its
// name in the report and JSON, and the exit code of a run it stops.
TEST(ConsoleEvents, EachEventStandsForItsSignal) {
  const struct {
    unsigned long event;
    int signal;
    const char* name;
    int exitCode;
  } Cases[] = {
      {CTRL_C_EVENT, 2, "SIGINT", 130},          // Ctrl-C
      {CTRL_BREAK_EVENT, 21, "SIGBREAK", 149},   // Ctrl-Break
      {CTRL_CLOSE_EVENT, 1, "SIGHUP", 129},      // the console window closed
      {CTRL_LOGOFF_EVENT, 15, "SIGTERM", 143},   // the user logging off
      {CTRL_SHUTDOWN_EVENT, 15, "SIGTERM", 143}  // the system shutting down
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SignalForConsoleEvent(c.event), c.signal);
    EXPECT_EQ(SignalName(c.signal), c.name);
    EXPECT_EQ(ExitCodeForSignal(c.signal), c.exitCode);
  }
  EXPECT_EQ(SignalForConsoleEvent(7), 0);  // no event of ours: the next handler's
  EXPECT_EQ(HandleConsoleEvent(7), 0);
}

// Waits until the run's stop flag is set, for up to five seconds.
bool StopAsked() {
  for (int i = 0; i < 500 && !StopFlag().load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return StopFlag().load();
}

TEST(ConsoleEvents, FirstEventOfARunStopsIt) {
  for (const unsigned long event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    SCOPED_TRACE(event);
    CatchStopSignals();
    EXPECT_FALSE(StopFlag().load());
    EXPECT_EQ(HandleConsoleEvent(event), 1) << "handled: the process goes on";
    EXPECT_TRUE(StopFlag().load());
    EXPECT_EQ(StopSignal(), SignalForConsoleEvent(event));
    ReleaseStopSignals();
  }
  // A new run starts with no stop asked.
  CatchStopSignals();
  EXPECT_FALSE(StopFlag().load());
  EXPECT_EQ(StopSignal(), 0);
  ReleaseStopSignals();
}

// A real Ctrl-C, sent to this console's processes, reaches the handler on
// its own thread. Skipped where the process has no console to send it on.
TEST(ConsoleEvents, CtrlCSentToTheConsoleStopsTheRun) {
  AllocConsole();  // fails where the process has a console (a window or none) already
  CatchStopSignals();
  const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  const bool stopped = sent && StopAsked();
  ReleaseStopSignals();
  if (!sent) GTEST_SKIP() << "GenerateConsoleCtrlEvent failed here: " << GetLastError();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(StopSignal(), 2);
}

// A pending file beside a target in a directory named for the test: a
// death test's child, which is this program started again and running the
// test from its start, makes its files where the test looks for them. Made
// empty by each (the test before its first child, each child before its
// files), removed at the end.
class PendingFileAround : public testing::Test {
 protected:
  PendingFileAround()
      : root_(fs::temp_directory_path() /
              ("orvmark-win-events-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    fs::create_directories(root_);
  }
  ~PendingFileAround() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path root_;
};

using ConsoleEventsDeathTest = PendingFileAround;

// Outside a run, and for a run's second event, the process ends at once
// with the event's code, its pending file removed.
TEST_F(ConsoleEventsDeathTest, EventOutsideARunOrASecondOneEndsTheProcessRemovingPendingFiles) {
  const std::string target = (root_ / "r.json").string();
  EXPECT_EXIT(
      {
        PendingFile file(target);
        HandleConsoleEvent(CTRL_BREAK_EVENT);
      },
      testing::ExitedWithCode(149), "");
  EXPECT_TRUE(fs::is_empty(root_));
  EXPECT_EXIT(
      {
        PendingFile file(target);
        CatchStopSignals();
        HandleConsoleEvent(CTRL_C_EVENT);
        HandleConsoleEvent(CTRL_C_EVENT);
      },
      testing::ExitedWithCode(130), "");
  EXPECT_TRUE(fs::is_empty(root_));
}

// The console closed during a run: the handler returns only when the
// process ends, so the run writes its summary and files and ends with its
// own code (129); a run that does not end in time is ended by the handler,
// with the same code and its pending file removed.
TEST_F(ConsoleEventsDeathTest, ClosedConsoleWaitsForTheRunThenEndsIt) {
  const std::string target = (root_ / "r.json").string();
  EXPECT_EXIT(
      {
        PendingFile file(target);
        CatchStopSignals();
        std::thread([] { HandleConsoleEvent(CTRL_CLOSE_EVENT); }).detach();
        if (!StopAsked()) std::exit(3);
        file.Commit("summary\n");
        std::exit(ExitCodeForSignal(StopSignal()));
      },
      testing::ExitedWithCode(129), "");
  EXPECT_TRUE(fs::exists(root_ / "r.json"));
  fs::remove(root_ / "r.json");
  EXPECT_EXIT(
      {
        PendingFile file(target);
        CatchStopSignals();
        std::thread([] { HandleConsoleEvent(CTRL_CLOSE_EVENT); }).detach();
        Sleep(30000);  // a run that does not end
        std::exit(4);
      },
      testing::ExitedWithCode(129), "");
  EXPECT_TRUE(fs::is_empty(root_));
}

}  // namespace
}  // namespace orv::cli
