// The figures a summary gives of measured speeds: the median, the smallest
// and largest, and how far apart they lie; and how two sets of speeds
// compare, from their ranks alone (no distribution assumed): the
// Mann-Whitney U test and the ratio of one to the other with its interval.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace orv::cli {

// The middle value; the mean of the two middle ones for an even count; 0 for none.
double Median(std::vector<double> values);

// Median, smallest and largest of a set of figures, and two measures of how
// far apart they lie. All 0 for no figures.
struct Spread {
  double median = 0;
  double min = 0;
  double max = 0;
  double rangePercent = 0;      // (max - min) / median, in per cent
  double variationPercent = 0;  // standard deviation (n - 1) / mean, in per cent; 0 for one figure
};

Spread SpreadOf(std::span<const double> figures);

// The significance level of the comparisons: a difference is significant
// where p < 0.05, and the intervals are of 95 %.
inline constexpr double SignificanceLevel = 0.05;

// The exact distribution of U is used where no value occurs twice in the
// two sets together and each set has fewer values than this; else the
// normal approximation with the tie correction and a continuity correction
// of one half.
inline constexpr int ExactRankTestBelow = 50;

enum class RankMethod { Exact, Normal };

// The Mann-Whitney U test of a against b, two-sided. u is the number of
// pairs (a[i], b[j]) with b[j] > a[i], a tie counting one half: 0 when every
// b is below every a, a.size() * b.size() when above. Exact: p = 2 P(U <= u)
// or 2 P(U >= u), the smaller, at most 1. Normal: U has the mean mn/2 and
// the variance mn/12 ((N + 1) - sum (t^3 - t) / (N (N - 1))), t the size of
// each group of equal values, N = m + n; p = 2 (1 - Phi((|u - mn/2| - 1/2) /
// sigma)), and 1 where sigma is 0 (every value the same). Both sets non-empty.
struct RankTest {
  double u = 0;
  double p = 1;
  RankMethod method = RankMethod::Exact;
};
RankTest MannWhitney(std::span<const double> a, std::span<const double> b);

// The smallest p the exact test of m values against n can give, 2 / C(m+n, m):
// with 3 values or more a side, below 0.05 from 3 against 5 or 4 against 4 on.
double SmallestExactP(int m, int n);

// The ratio of b to a: the Hodges-Lehmann estimate on the logarithms (exp of
// the median of the m n differences log b[j] - log a[i]), and the interval of
// the ratios at which the test above finds no significant difference: the
// k-th smallest and largest of the m n ratios b[j] / a[i], k the smallest
// count with 2 P(U <= k) >= 0.05, its confidence 1 - 2 P(U <= k - 1)
// (0.95 or more; by the normal approximation where the test uses it). No
// interval where k would be 0: too few values for 95 %. Every value > 0.
struct RatioEstimate {
  double ratio = 1;
  std::optional<double> low;
  std::optional<double> high;
  double confidence = 0;  // of the interval; 0 without one
  RankMethod method = RankMethod::Exact;
};
RatioEstimate RatioOf(std::span<const double> a, std::span<const double> b);

}  // namespace orv::cli
