// Durations as the progress line and the summaries show them.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orv::cli
