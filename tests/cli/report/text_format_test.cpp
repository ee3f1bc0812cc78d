// Durations as the progress line and the summaries show them, and lists of
// processors or ranks in the form taskset -c reads.
#include <gtest/gtest.h>

#include <vector>

#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

TEST(Duration, ClockText) {
  const struct {
    long long seconds;
    const char* text;
  } cases[] = {
      {0, "0:00"}, {7, "0:07"}, {60, "1:00"}, {754, "12:34"}, {3599, "59:59"},
      {3600, "1:00:00"}, {3723, "1:02:03"}, {360000, "100:00:00"},
      {-5, "0:00"},  // time left after a run has overrun its end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClockText(std::chrono::seconds(c.seconds)), c.text) << c.seconds;
  }
}

TEST(Lists, RangeListJoinsEachRunOfConsecutiveNumbers) {
  const struct {
    std::vector<int> numbers;
    const char* text;
  } cases[] = {
      {{}, ""},                           // nothing
      {{7}, "7"},                         // one alone
      {{4, 5}, "4-5"},                    // a run of two is a range
      {{0, 1, 2, 3}, "0-3"},              // a whole run
      {{2, 4, 6}, "2,4,6"},               // no two consecutive
      {{0, 1, 2, 5, 8, 9}, "0-2,5,8-9"},  // runs and singles mixed
      {{5, 4, 3}, "5,4,3"},               // descending numbers are no run
      {{1, 1}, "1,1"},                    // a repeat is no run either
  };
  for (const auto& c : cases) EXPECT_EQ(RangeList(c.numbers), c.text) << c.text;
}

}  // namespace
}  // namespace orv::cli
