// The progress line with a clock the test moves and a string for a stream.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

// A new step (scaling's next thread count) is written at once, however soon
// after the last line, off a terminal too: a log gets a line a step.
TEST(ProgressLine, EachStepIsWrittenAtOnce) {
  const auto shown = [](bool terminal) {
    FakeClock clock;
    std::ostringstream out;
    ProgressLine line(out, terminal, clock.Reader());
    for (const char* step : {"1 thread", "2 threads"}) {
      line.Step(std::string(step) + ", pass 1");  // at once
      clock.now += 10ms;
      line.Update(std::string(step) + ", pass 2");  // too soon after the step, on either
    }
    line.Finish();
    return out.str();
  };
  const std::string clear = Clear;
  EXPECT_EQ(shown(false), "1 thread, pass 1\n2 threads, pass 1\n");
  EXPECT_EQ(shown(true), clear + "1 thread, pass 1" + clear + "2 threads, pass 1" + clear);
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
