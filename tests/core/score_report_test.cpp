// The figure of the result message (docs/programs.md, "The figure"): a table
// of scores and the figures they read as, its edges, and every other value
// against an independent formatting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "core/score_report.h"

namespace orv {
namespace {

constexpr char Label[] = "Speed [Million Iterations / Second] : ";

// The figure area as a string, up to its first zero byte.
std::string Figure() { return std::string(ReportText + ReportLabelLength); }

// Bytes of the figure area before the first zero, checked to be followed
// only by zeros up to the end of the area.
int UsedBytes() {
  const char* area = ReportText + ReportLabelLength;
  int used = 0;
  while (used < FigureAreaLength && area[used] != 0) ++used;
  for (int i = used; i < FigureAreaLength; ++i) EXPECT_EQ(area[i], 0) << "byte " << i;
  return used;
}

// An independent formatting: S / 1000, a full stop, S % 1000 in three digits.
std::string Expected(uint32_t s) {
  if (s == 0) return "0  ";
  char text[32];
  std::snprintf(text, sizeof text, "%u.%03u  ", s / 1000u, s % 1000u);
  return text;
}

TEST(FormatScore, WorkedExamples) {
  struct Case {
    uint32_t score;
    const char* figure;
    int used;
  };
  const Case cases[] = {
      {0, "0  ", 3},                       // the one figure without decimals
      {5, "0.005  ", 7},                   // one digit: zero integer part, padded decimals
      {12, "0.012  ", 7},                  // two digits
      {999, "0.999  ", 7},                 // the largest below one
      {1000, "1.000  ", 7},                // four digits: first non-zero integer part
      {1234, "1.234  ", 7},                // the example of the result message
      {998924, "998.924  ", 9},            // a figure of a real run
      {2147483648u, "2147483.648  ", 13},  // -2^31 read unsigned
      {4294967295u, "4294967.295  ", 13},  // the longest figure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    FormatScore(static_cast<int32_t>(c.score));
    EXPECT_EQ(Figure(), c.figure);
    EXPECT_EQ(UsedBytes(), c.used);
    EXPECT_EQ(std::string(ReportText, ReportLabelLength), Label);
  }
}

TEST(FormatScore, ReadsTheScoreAsUnsigned) {
  FormatScore(INT32_MIN);
  EXPECT_EQ(Figure(), "2147483.648  ");
  FormatScore(-1);
  EXPECT_EQ(Figure(), "4294967.295  ");
}

TEST(FormatScore, TheWholeTextIsLabelThenFigure) {
  FormatScore(1234);
  EXPECT_STREQ(ReportText, "Speed [Million Iterations / Second] : 1.234  ");
}

TEST(FormatScore, EveryScoreBelowOneThousand) {
  for (uint32_t s = 1; s < 1000; ++s) {
    FormatScore(static_cast<int32_t>(s));
    char expected[16];
    std::snprintf(expected, sizeof expected, "0.%03u  ", s);
    ASSERT_EQ(Figure(), expected) << s;
  }
}

TEST(FormatScore, AgreesWithAnIndependentFormatting) {
  std::vector<uint32_t> scores;
  // Around every power of ten, where the digit count changes.
  for (uint64_t p = 10; p <= 4294967295u; p *= 10) {
    for (int64_t d = -2; d <= 2; ++d) scores.push_back(static_cast<uint32_t>(static_cast<int64_t>(p) + d));
  }
  // Digits of every kind, zeros inside and at the end.
  for (uint32_t s : {1001u, 1010u, 1100u, 10001u, 100000u, 2000000000u, 4000000000u, 4294967294u, 123456789u}) {
    scores.push_back(s);
  }
  std::mt19937 random(20261222);
  for (int i = 0; i < 200000; ++i) scores.push_back(static_cast<uint32_t>(random()));
  for (int i = 0; i < 20000; ++i) scores.push_back(static_cast<uint32_t>(random()) >> (random() % 32));
  for (uint32_t s : scores) {
    FormatScore(static_cast<int32_t>(s));
    ASSERT_EQ(Figure(), Expected(s)) << s;
    ASSERT_EQ(std::string(ReportText, ReportLabelLength), Label) << s;
  }
}

TEST(ReportCaption, TheTwoCaptionsAndTheRefusal) {
  EXPECT_STREQ(Sse2ReportCaption, "Orvelle Mandelbrot Benchmark V 0.53G-32b-MT-SSE2");
  EXPECT_STREQ(FpuReportCaption, "Orvelle Mandelbrot Benchmark V 0.53G-32b-MT-FPU");
  EXPECT_STREQ(RefusalText, "Sorry, your CPU does not support SSE2...");
}

}  // namespace
}  // namespace orv
