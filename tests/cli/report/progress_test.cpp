// The progress line with a clock the test moves and a string for a stream.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/report/progress.h"

namespace orv::cli {
namespace {

using namespace std::chrono_literals;

struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  ProgressClock Reader() {
    return [this] { return now; };
  }
};

constexpr const char* Clear = "\r\033[2K";

TEST(ProgressLine, PlainStreamGetsALineAtOnceThenOneEveryFewSeconds) {
  FakeClock clock;
  std::ostringstream out;
  ProgressLine line(out, false, clock.Reader());
  line.Update("a");        // the first: at once
  clock.now += 1s;
  line.Update("b");        // too soon
  clock.now += 3999ms;
  line.Update("c");        // still too soon, 4.999 s after "a"
  clock.now += 1ms;
  line.Update("d");        // 5 s after "a"
  clock.now += 1s;
  line.Note("wrong count");
  line.Update("e");        // 1 s after "d"
  line.Finish();
  EXPECT_EQ(out.str(), "a\nd\nwrong count\n");
}

TEST(ProgressLine, TerminalRewritesOneLineAtMostTenTimesASecond) {
  FakeClock clock;
  std::ostringstream out;
  ProgressLine line(out, true, clock.Reader());
  line.Update("one");
  clock.now += 50ms;
  line.Update("two");     // too soon
  clock.now += 50ms;
  line.Update("three");   // 100 ms after "one"
  EXPECT_EQ(out.str(), std::string(Clear) + "one" + Clear + "three");
  out.str("");

  // A note takes the line, keeps its own, and the progress is drawn below it
  // with the latest text, even one that was not yet due.
  clock.now += 10ms;
  line.Update("four");
  line.Note("wrong count");
  EXPECT_EQ(out.str(), std::string(Clear) + "wrong count\n" + Clear + "four");
  out.str("");

  line.Finish();
  EXPECT_EQ(out.str(), Clear);
}

// A new step (scaling's next thread count) is written at once, off a
// terminal too, however soon after the last line: a log gets a line a step.
TEST(ProgressLine, EachStepIsWrittenAtOnce) {
  FakeClock clock;
  std::ostringstream plain;
  ProgressLine log(plain, false, clock.Reader());
  log.Step("1 thread, pass 1");
  clock.now += 1s;
  log.Update("1 thread, pass 2");  // too soon
  log.Step("2 threads, pass 1");
  clock.now += 1s;
  log.Update("2 threads, pass 2");  // too soon after the step
  log.Finish();
  EXPECT_EQ(plain.str(), "1 thread, pass 1\n2 threads, pass 1\n");

  std::ostringstream screen;
  ProgressLine terminal(screen, true, clock.Reader());
  terminal.Update("1 thread, pass 1");
  clock.now += 10ms;
  terminal.Step("2 threads, pass 1");
  EXPECT_EQ(screen.str(), std::string(Clear) + "1 thread, pass 1" + Clear + "2 threads, pass 1");
}

TEST(ProgressLine, NothingToClearWhenNothingWasShown) {
  FakeClock clock;
  std::ostringstream out;
  ProgressLine line(out, true, clock.Reader());
  line.Note("wrong count");
  line.Finish();
  EXPECT_EQ(out.str(), "wrong count\n");
}

}  // namespace
}  // namespace orv::cli
