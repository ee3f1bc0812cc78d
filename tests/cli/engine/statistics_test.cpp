// The figures of measured speeds: the median and spread a summary gives, the
// speed itself; and the rank test and the ratio interval that orvmark
// compare reports, against figures worked by hand and against the slow
// reference written from their definitions (tests/support/rank_reference.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "cli/engine/speed.h"
#include "cli/engine/statistics.h"
#include "tests/support/rank_reference.h"

namespace orv::cli {
namespace {

using Values = std::vector<double>;

TEST(Statistics, MedianMinimumMaximumAndSpeed) {
  const struct {
    std::vector<double> values;
    double min, median, max;
  } cases[] = {
      {{}, 0, 0, 0},                // nothing measured
      {{3}, 3, 3, 3},               // one pass
      {{1, 3}, 1, 2, 3},            // even count: mean of the middle two
      {{5, 1, 3}, 1, 3, 5},         // odd count, unsorted
      {{4, 1, 3, 2}, 1, 2.5, 4},    // even count, unsorted
      {{2, 2, 9, 2}, 2, 2, 9},      // repeated values
  };
  for (const auto& c : cases) {
    const Spread s = SpreadOf(c.values);
    EXPECT_EQ(s.min, c.min);
    EXPECT_EQ(s.median, c.median);
    EXPECT_EQ(s.max, c.max);
  }
  EXPECT_DOUBLE_EQ(MillionsPerSecond(998924025, std::chrono::milliseconds(500)), 1997.84805);
  EXPECT_EQ(MillionsPerSecond(1000, std::chrono::nanoseconds(0)), 0);
}

TEST(SpreadOf, MedianRangeAndVariation) {
  const double odd[] = {30.0, 10.0, 20.0};
  const Spread a = SpreadOf(odd);
  EXPECT_DOUBLE_EQ(a.median, 20.0);
  EXPECT_DOUBLE_EQ(a.min, 10.0);
  EXPECT_DOUBLE_EQ(a.max, 30.0);
  EXPECT_DOUBLE_EQ(a.rangePercent, 100.0);
  EXPECT_DOUBLE_EQ(a.variationPercent, 50.0);  // sample deviation 10 over mean 20

  const double even[] = {4.0, 1.0, 3.0, 2.0};
  EXPECT_DOUBLE_EQ(SpreadOf(even).median, 2.5);

  // Sets whose median is not their mean, so that a range over the mean, a
  // variation over the median or a deviation over n rather than n - 1 is
  // caught. Worked by hand:
  //   1, 2, 6:     median 2, mean 3; range 5 / 2 = 250 %; squares of the
  //                deviations 4 + 1 + 9 = 14, over n - 1 = 2 is 7, sd sqrt(7)
  //                = 2.6458, over the mean 3 = 88.19 %.
  //   10, 1, 3, 2: median 2.5, mean 4; range 9 / 2.5 = 360 %; squares 36 + 9
  //                + 1 + 4 = 50, over 3 is 16.667, sd 4.0825, over 4 = 102.06 %.
  const struct {
    std::vector<double> values;
    double median, min, max, rangePercent, variationPercent;
  } skewed[] = {
      {{1, 2, 6}, 2, 1, 6, 250, 100 * std::sqrt(7.0) / 3},
      {{10, 1, 3, 2}, 2.5, 1, 10, 360, 100 * std::sqrt(50.0 / 3) / 4},
  };
  for (const auto& c : skewed) {
    const Spread s = SpreadOf(c.values);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.min, c.min);
    EXPECT_DOUBLE_EQ(s.max, c.max);
    EXPECT_DOUBLE_EQ(s.rangePercent, c.rangePercent);
    EXPECT_NEAR(s.variationPercent, c.variationPercent, 1e-12);
  }
  EXPECT_NEAR(SpreadOf(skewed[0].values).variationPercent, 88.19, 0.005);
  EXPECT_NEAR(SpreadOf(skewed[1].values).variationPercent, 102.06, 0.005);

  const double one[] = {7.0};
  const Spread single = SpreadOf(one);
  EXPECT_DOUBLE_EQ(single.median, 7.0);
  EXPECT_DOUBLE_EQ(single.rangePercent, 0.0);
  EXPECT_DOUBLE_EQ(single.variationPercent, 0.0);
}

// n distinct speeds about `centre`, drawn from gen: values that happen to
// repeat are drawn again.
Values Distinct(std::mt19937& gen, size_t n, double centre, const Values& avoid = {}) {
  std::set<double> seen(avoid.begin(), avoid.end());
  Values values;
  while (values.size() < n) {
    const double v = centre * (0.9 + 0.2 * static_cast<double>(gen() % 1000000) / 1e6);
    if (seen.insert(v).second) values.push_back(v);
  }
  return values;
}

// n speeds from a handful of values, so that many are equal.
Values Tied(std::mt19937& gen, size_t n, double centre) {
  Values values;
  for (size_t i = 0; i < n; ++i) values.push_back(centre + static_cast<double>(gen() % 5));
  return values;
}

TEST(RankTest, FiguresWorkedByHand) {
  const struct {
    Values a, b;
    double u, p;
    RankMethod method;
  } cases[] = {
      // Every b above every a, 4 against 4: U = 16, the most extreme of the
      // C(8,4) = 70 splits, and so is U = 0: p = 2/70.
      {{1, 2, 4, 8}, {16, 32, 64, 128}, 16, 2.0 / 70, RankMethod::Exact},
      // 3 against 3, interleaved: U = 1 + 2 + 3 = 6; the 20 splits give U =
      // 0..9 in 1,1,2,3,3,3,3,2,1,1 ways, P(U >= 6) = 7/20, p = 0.7.
      {{1, 3, 5}, {2, 4, 6}, 6, 0.7, RankMethod::Exact},
      // 3 against 3 at their most apart: p = 2/20, never below 0.05.
      {{4, 5, 6}, {1, 2, 3}, 0, 0.1, RankMethod::Exact},
      // 5 against 5: U = 2 is the textbook two-sided 5 % critical value,
      // 2 (1 + 1 + 2)/252 = 8/252; U = 3 is not: 2 (1 + 1 + 2 + 3)/252.
      {{6, 7, 8, 9, 10}, {1, 2, 3, 4, 7.5}, 2, 8.0 / 252, RankMethod::Exact},
      {{6, 7, 8, 9, 10}, {1, 2, 3, 4, 8.5}, 3, 14.0 / 252, RankMethod::Exact},
      // One against one: p = 1 either way.
      {{5}, {6}, 1, 1, RankMethod::Exact},
      // Ties: U = 2 + 3.5 + 3.5 + 4 = 13 of 16; groups of 1, 3, 3, 1 equal
      // values, sum(t^3 - t) = 48, N = 8: variance 16/12 (9 - 48/56) =
      // 10.857142857, z = (13 - 8 - 0.5) / 3.2950179 = 1.3656982,
      // p = 2 (1 - Phi(z)) = erfc(z / sqrt 2) = 0.1720337.
      {{1, 2, 2, 3}, {2, 3, 3, 4}, 13, 0.1720337, RankMethod::Normal},
      // Every value the same: nothing to tell apart.
      {{7, 7, 7}, {7, 7, 7}, 4.5, 1, RankMethod::Normal},
  };
  for (const auto& c : cases) {
    const RankTest test = MannWhitney(c.a, c.b);
    EXPECT_EQ(test.u, c.u) << c.a.front() << " against " << c.b.front();
    EXPECT_NEAR(test.p, c.p, 1e-6) << c.a.front() << " against " << c.b.front();
    EXPECT_EQ(test.method, c.method) << c.a.front() << " against " << c.b.front();
  }
}

TEST(RankTest, RatioAndIntervalWorkedByHand) {
  // The 16 ratios b/a are 2^1 ... 2^7, with 1, 2, 3, 4, 3, 2, 1 of each: the
  // middle two are both 2^4. 4 against 4 allows k = 1 (2 P(U <= 0) = 2/70
  // < 0.05, 2 P(U <= 1) = 4/70 is not): the interval runs from the smallest
  // ratio to the largest, at 1 - 2/70.
  const RatioEstimate estimate = RatioOf(Values{1, 2, 4, 8}, Values{16, 32, 64, 128});
  EXPECT_DOUBLE_EQ(estimate.ratio, 16);
  ASSERT_TRUE(estimate.low && estimate.high);
  EXPECT_DOUBLE_EQ(*estimate.low, 2);
  EXPECT_DOUBLE_EQ(*estimate.high, 128);
  EXPECT_NEAR(estimate.confidence, 68.0 / 70, 1e-12);

  // 3 against 3 cannot reach 95 %: no interval.
  const RatioEstimate few = RatioOf(Values{100, 101, 102}, Values{200, 201, 202});
  // The nine ratios from 200/102 to 202/100; the fifth is 201/101.
  EXPECT_NEAR(few.ratio, 201.0 / 101, 1e-12);
  EXPECT_FALSE(few.low);
  EXPECT_FALSE(few.high);
  EXPECT_EQ(few.confidence, 0);

  // The same speeds on both sides: the ratio is 1 and so is the interval.
  const RatioEstimate same = RatioOf(Values{50, 50, 50, 50}, Values{50, 50, 50, 50});
  EXPECT_DOUBLE_EQ(same.ratio, 1);
  ASSERT_TRUE(same.low && same.high);
  EXPECT_DOUBLE_EQ(*same.low, 1);
  EXPECT_DOUBLE_EQ(*same.high, 1);
}

TEST(RankTest, SmallestExactP) {
  const struct {
    int m, n;
    double p;
  } cases[] = {
      {1, 1, 1},         // 2 / 2
      {2, 2, 2.0 / 6},
      {3, 3, 2.0 / 20},  // the default three runs a side: never significant
      {3, 4, 2.0 / 35},  // still above 0.05
      {3, 5, 2.0 / 56},  // the first below, with three runs on one side
      {4, 4, 2.0 / 70},
      {10, 10, 2.0 / 184756},
  };
  for (const auto& c : cases) EXPECT_NEAR(SmallestExactP(c.m, c.n), c.p, c.p * 1e-12) << c.m << " " << c.n;
}

TEST(RankTest, ExactPAndIntervalAgainstEveryWayOfSplitting) {
  std::mt19937 gen(17);
  const struct {
    size_t m, n;
    double shift;  // b's centre over a's
  } cases[] = {
      {3, 3, 1.0}, {3, 5, 1.1}, {4, 4, 1.05}, {5, 7, 0.97}, {1, 6, 1.0},
      {8, 8, 1.02}, {6, 9, 1.3},  // far apart: p at the smallest
      {10, 10, 1.01}, {12, 9, 1.04},
  };
  for (const auto& c : cases) {
    const Values a = Distinct(gen, c.m, 1000);
    const Values b = Distinct(gen, c.n, 1000 * c.shift, a);
    SCOPED_TRACE(testing::Message() << c.m << " against " << c.n << ", shift " << c.shift);
    const RankTest test = MannWhitney(a, b);
    EXPECT_EQ(test.method, RankMethod::Exact);
    EXPECT_EQ(test.u, rank_reference::UOf(a, b));
    EXPECT_NEAR(test.p, rank_reference::ExactP(a, b), 1e-12);

    const RatioEstimate estimate = RatioOf(a, b);
    EXPECT_NEAR(estimate.ratio, rank_reference::MedianRatio(a, b), 1e-12);
    if (c.m + c.n > 16) continue;  // the interval's reference tries every ratio: slow beyond
    const auto accepted = rank_reference::AcceptedRatios(a, b, true);
    ASSERT_EQ(estimate.low.has_value(), accepted.has_value());
    if (!accepted) continue;
    EXPECT_NEAR(*estimate.low, accepted->first, 1e-12);
    EXPECT_NEAR(*estimate.high, accepted->second, 1e-12);
    EXPECT_GE(estimate.confidence, 0.95);
  }
}

TEST(RankTest, NormalApproximationWithTiesAndForManyRuns) {
  std::mt19937 gen(5);
  const struct {
    size_t m, n;
    bool tied;
    RankMethod method;
  } cases[] = {
      {3, 4, true, RankMethod::Normal},  // a tie sends even small sets to the approximation
      {6, 6, true, RankMethod::Normal},
      {12, 9, true, RankMethod::Normal},
      {60, 60, true, RankMethod::Normal},
      {49, 49, false, RankMethod::Exact},  // the last size counted exactly
      {50, 49, false, RankMethod::Normal},
      {60, 60, false, RankMethod::Normal},
  };
  for (const auto& c : cases) {
    const Values a = c.tied ? Tied(gen, c.m, 1000) : Distinct(gen, c.m, 1000);
    const Values b = c.tied ? Tied(gen, c.n, 1001) : Distinct(gen, c.n, 1000, a);
    SCOPED_TRACE(testing::Message() << c.m << " against " << c.n << (c.tied ? ", ties" : ""));
    const RankTest test = MannWhitney(a, b);
    EXPECT_EQ(test.method, c.method);
    EXPECT_EQ(test.u, rank_reference::UOf(a, b));
    if (c.method == RankMethod::Normal) {
      EXPECT_NEAR(test.p, rank_reference::NormalP(a, b), 1e-9);
    } else {
      // Counted exactly, the p of 49 against 49 is close to the approximation's.
      EXPECT_NEAR(test.p, rank_reference::NormalP(a, b), 0.01);
    }
    // The interval's reference shifts b, which breaks the ties; the exact
    // interval is held against every split above.
    if (c.tied || c.method != RankMethod::Normal) continue;
    const RatioEstimate estimate = RatioOf(a, b);
    const auto accepted = rank_reference::AcceptedRatios(a, b, false);
    ASSERT_TRUE(accepted && estimate.low && estimate.high);
    EXPECT_NEAR(*estimate.low, accepted->first, 1e-12);
    EXPECT_NEAR(*estimate.high, accepted->second, 1e-12);
    EXPECT_NEAR(estimate.confidence, 0.95, 0.005);
  }
}

}  // namespace
}  // namespace orv::cli
