// Durations as typed on the command line.
#include <gtest/gtest.h>

#include "cli/command/duration.h"

namespace orv::cli {
namespace {

TEST(Duration, ReadsWholeUnitsLargestFirst) {
  const struct {
    const char* text;
    long long seconds;
  } cases[] = {
      {"30s", 30},          // seconds
      {"10m", 600},         // minutes
      {"2h", 7200},         // hours
      {"1h30m", 5400},      // hours and minutes
      {"2m30s", 150},       // minutes and seconds
      {"1h0m5s", 3605},     // all three, a zero between
      {"90s", 90},          // more than a minute of seconds is fine
      {"0h1s", 1},          // a zero part beside a non-zero one
      {"007s", 7},          // leading zeros
      {"1000h", 3600000},   // the longest run
      {"999h59m60s", 3600000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto parsed = ParseDuration(c.text, error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_EQ(parsed->count(), c.seconds);
  }
}

TEST(Duration, RefusesWithAReason) {
  const char* cases[] = {
      "",                        // empty
      "0", "0s", "0h0m0s",       // zero
      "abc", "s", "h30m",        // no number
      "10",                      // no unit
      "-5s", "+5s", " 5s", "5s ",// signs and spaces
      "1.5h", "1,5h",            // fractions
      "5x", "5S", "5ms", "5sec", // unknown units
      "30s10m", "1m1h",          // out of order
      "1h1h", "5m5m",            // repeated
      "1000h1s", "1001h", "3600001s",        // longer than the longest run
      "99999999999999999999h",   // beyond any integer type
      "18446744073709551617s",   // wraps a 64-bit count to 1
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(ParseDuration(text, error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
    if (*text) {
      EXPECT_NE(error.find(std::string("'") + text + "'"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace orv::cli
