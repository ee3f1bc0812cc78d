#include "cli/engine/statistics.h"

#include <algorithm>
#include <cmath>

namespace orv::cli {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + middle);
  return (lower + upper) / 2;
}

Spread SpreadOf(std::span<const double> figures) {
  Spread s;
  const size_t n = figures.size();
  if (n == 0) return s;
  const auto [low, high] = std::minmax_element(figures.begin(), figures.end());
  s.median = Median({figures.begin(), figures.end()});
  s.min = *low;
  s.max = *high;
  s.rangePercent = s.median > 0.0 ? (s.max - s.min) / s.median * 100.0 : 0.0;
  if (n > 1) {
    double mean = 0.0;
    for (double f : figures) mean += f;
    mean /= static_cast<double>(n);
    double squares = 0.0;
    for (double f : figures) squares += (f - mean) * (f - mean);
    const double deviation = std::sqrt(squares / static_cast<double>(n - 1));
    s.variationPercent = mean > 0.0 ? deviation / mean * 100.0 : 0.0;
  }
  return s;
}

namespace {

// P(U <= u) for every u from 0 to mn, U counting the pairs in which a value
// of the first set (m values) exceeds one of the second (n values), all
// orders of the m + n distinct values equally likely. The largest value is
// the first set's with probability m / (m + n), and then exceeds all n of
// the second: p[m][n](u) = m/(m+n) p[m-1][n](u - n) + n/(m+n) p[m][n-1](u).
std::vector<double> ExactCumulative(int m, int n) {
  // row[j]: the distribution for (i, j), i the row being built.
  std::vector<std::vector<double>> previous(static_cast<size_t>(n) + 1);
  for (auto& p : previous) p = {1.0};  // i = 0: U is 0
  for (int i = 1; i <= m; ++i) {
    std::vector<std::vector<double>> row(static_cast<size_t>(n) + 1);
    row[0] = {1.0};  // j = 0: U is 0
    for (int j = 1; j <= n; ++j) {
      std::vector<double>& p = row[static_cast<size_t>(j)];
      p.assign(static_cast<size_t>(i * j) + 1, 0.0);
      const double first = static_cast<double>(i) / (i + j);
      const std::vector<double>& fromFirst = previous[static_cast<size_t>(j)];  // (i - 1, j), shifted by j
      for (size_t u = 0; u < fromFirst.size(); ++u) p[u + static_cast<size_t>(j)] += first * fromFirst[u];
      const std::vector<double>& fromSecond = row[static_cast<size_t>(j) - 1];  // (i, j - 1)
      for (size_t u = 0; u < fromSecond.size(); ++u) p[u] += (1 - first) * fromSecond[u];
    }
    previous = std::move(row);
  }
  std::vector<double> cumulative = previous[static_cast<size_t>(n)];
  for (size_t u = 1; u < cumulative.size(); ++u) cumulative[u] += cumulative[u - 1];
  return cumulative;
}

bool AnyTie(std::span<const double> a, std::span<const double> b) {
  std::vector<double> all(a.begin(), a.end());
  all.insert(all.end(), b.begin(), b.end());
  std::sort(all.begin(), all.end());
  return std::adjacent_find(all.begin(), all.end()) != all.end();
}

RankMethod MethodFor(std::span<const double> a, std::span<const double> b) {
  const bool small = static_cast<int>(a.size()) < ExactRankTestBelow && static_cast<int>(b.size()) < ExactRankTestBelow;
  return small && !AnyTie(a, b) ? RankMethod::Exact : RankMethod::Normal;
}

// The standard deviation of U under the normal approximation, ties corrected.
double USigma(std::span<const double> a, std::span<const double> b) {
  std::vector<double> all(a.begin(), a.end());
  all.insert(all.end(), b.begin(), b.end());
  std::sort(all.begin(), all.end());
  const double total = static_cast<double>(all.size());
  double ties = 0;
  for (size_t i = 0; i < all.size();) {
    size_t j = i;
    while (j < all.size() && all[j] == all[i]) ++j;
    const double t = static_cast<double>(j - i);
    ties += t * t * t - t;
    i = j;
  }
  const double mn = static_cast<double>(a.size()) * static_cast<double>(b.size());
  const double variance = mn / 12 * ((total + 1) - ties / (total * (total - 1)));
  return variance > 0 ? std::sqrt(variance) : 0;
}

// The 97.5 % point of the standard normal distribution.
constexpr double NormalQuantile975 = 1.959963984540054;

double UpperNormalTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

}  // namespace

RankTest MannWhitney(std::span<const double> a, std::span<const double> b) {
  RankTest test;
  for (double x : a) {
    for (double y : b) test.u += y > x ? 1.0 : (y == x ? 0.5 : 0.0);
  }
  const double mn = static_cast<double>(a.size()) * static_cast<double>(b.size());
  test.method = MethodFor(a, b);
  if (test.method == RankMethod::Exact) {
    // U and mn - U have the same distribution.
    const std::vector<double> atMost = ExactCumulative(static_cast<int>(a.size()), static_cast<int>(b.size()));
    const auto u = static_cast<size_t>(test.u);
    const double lower = atMost[std::min(u, static_cast<size_t>(mn) - u)];
    test.p = std::min(1.0, 2 * lower);
  } else {
    const double sigma = USigma(a, b);
    const double distance = std::max(0.0, std::abs(test.u - mn / 2) - 0.5);
    test.p = sigma > 0 ? std::min(1.0, 2 * UpperNormalTail(distance / sigma)) : 1.0;
  }
  return test;
}

double SmallestExactP(int m, int n) {
  // 1 / C(m+n, m), built up as a product of fractions.
  double p = 1;
  for (int i = 1; i <= m; ++i) p *= static_cast<double>(i) / (n + i);
  return std::min(1.0, 2 * p);
}

RatioEstimate RatioOf(std::span<const double> a, std::span<const double> b) {
  RatioEstimate estimate;
  std::vector<double> differences;
  differences.reserve(a.size() * b.size());
  for (double x : a) {
    for (double y : b) differences.push_back(std::log(y) - std::log(x));
  }
  std::sort(differences.begin(), differences.end());
  estimate.ratio = std::exp(Median(differences));
  const size_t pairs = differences.size();
  const double mn = static_cast<double>(pairs);
  estimate.method = MethodFor(a, b);
  // k: the smallest count with 2 P(U <= k) >= 0.05; the interval runs from
  // the k-th smallest difference to the k-th largest.
  size_t k = 0;
  if (estimate.method == RankMethod::Exact) {
    const std::vector<double> atMost = ExactCumulative(static_cast<int>(a.size()), static_cast<int>(b.size()));
    while (k < pairs && 2 * atMost[k] < SignificanceLevel) ++k;
    if (k > 0) estimate.confidence = 1 - 2 * atMost[k - 1];
  } else {
    // Accepted where (|U - mn/2| - 1/2) / sigma is at most the 97.5 % point.
    const double sigma = USigma(a, b);
    const double lowest = std::ceil(mn / 2 - 0.5 - NormalQuantile975 * sigma);
    k = lowest > 0 ? static_cast<size_t>(lowest) : 0;
    if (k > 0) estimate.confidence = 1 - 2 * UpperNormalTail((mn / 2 - static_cast<double>(k) + 0.5) / sigma);
  }
  if (k > 0) {
    estimate.low = std::exp(differences[k - 1]);
    estimate.high = std::exp(differences[pairs - k]);
  }
  return estimate;
}

}  // namespace orv::cli
