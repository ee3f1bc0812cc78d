// Durations as the progress line and the summaries show them, lists of
// processors or ranks in the form taskset -c reads, and text read from a file
// as they show it.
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

TEST(Printable, ControlsAndBidirectionalControlsEscaped) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"AMD EPYC 9B45", "AMD EPYC 9B45"},                        // nothing to escape
      {"X\a\x1b[31mRED\x1b[0m", "X\\x07\\x1b[31mRED\\x1b[0m"},  // bell, colours
      {"a\nFAKE LINE\rb\tc", "a\\x0aFAKE LINE\\x0db\\x09c"},  // line ends, tab
      {"del\x7f", "del\\x7f"},                                // DEL
      {"\xc2\x9b" "2J", "\\u009b2J"},                          // C1 CSI, U+009B in UTF-8
      {"\xe2\x80\xae" "evil", "\\u202eevil"},                   // right-to-left override
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},          // isolate and its end
      {"\xe2\x80\x8f", "\\u200f"},                              // right-to-left mark
      {"\xe2\x80\xa9", "\xe2\x80\xa9"},                          // U+2029: no bidirectional control, kept
      {"Ryzen\xe2\x84\xa2 \xc3\xa9", "Ryzen\xe2\x84\xa2 \xc3\xa9"},  // U+2122, U+00E9 kept
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                  // four bytes, kept
      {"\x9b" "2J", "\\x9b2J"},                                 // a lone C1 byte, no UTF-8
      {"\xc0\x9b", "\\xc0\\x9b"},                               // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                      // a surrogate
      {"\xe2\x80", "\\xe2\\x80"},                               // cut short at the end
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.text;
  EXPECT_EQ(Printable(std::string("\0z", 2)), "\\x00z");  // NUL
}

}  // namespace
}  // namespace orv::cli
