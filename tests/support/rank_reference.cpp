/*
 * Works out a rank test of two samples and the ratio interval that goes with it by brute force.
 * ExactP applies UOf to each split of the pooled values, NormalP works from their mid ranks, and
 * AcceptedRatios calls one of the two on logarithms shifted by trial ratios. Pooled puts the first
 * set in front, an order NormalP relies on.
 */
#include "tests/support/rank_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace orv::rank_reference {
namespace {

std::vector<double> Pooled(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

}  // namespace

double UOf(const std::vector<double>& a, const std::vector<double>& b) {
  double u = 0;
  for (double x : a) {
    for (double y : b) {
      if (y > x) u += 1;
      if (y == x) u += 0.5;
    }
  }
  return u;
}

double ExactP(const std::vector<double>& a, const std::vector<double>& b) {
  const std::vector<double> all = Pooled(a, b);
  const size_t n = all.size();
  // The loop below visits 2^n masks, about 16.8 million for 24 values.
  if (n > 24) throw std::invalid_argument("too many values to enumerate");
  const double centre = static_cast<double>(a.size() * b.size()) / 2;
  const double observed = std::abs(UOf(a, b) - centre);
  uint64_t ways = 0;
  uint64_t asFar = 0;
  for (uint32_t mask = 0; mask < (1u << n); ++mask) {
    // A mask with as many bits as a has values is one split. For {1, 2} against {3, 4}, U is 4 and
    // the centre 2; of the 6 splits only those with U 4 and 0 lie as far out, so p is 2/6.
    if (static_cast<size_t>(__builtin_popcount(mask)) != a.size()) continue;
    std::vector<double> first;
    std::vector<double> second;
    for (size_t i = 0; i < n; ++i) ((mask >> i) & 1 ? first : second).push_back(all[i]);
    ++ways;
    // U moves in steps of one half, so the tolerance admits equal distances but no nearer ones.
    if (std::abs(UOf(first, second) - centre) >= observed - 1e-9) ++asFar;
  }
  return static_cast<double>(asFar) / static_cast<double>(ways);
}

double NormalP(const std::vector<double>& a, const std::vector<double>& b) {
  const std::vector<double> all = Pooled(a, b);
  const double n = static_cast<double>(all.size());
  const double m = static_cast<double>(a.size());
  // Mid ranks: 1 + the values below + half the others equal to it.
  std::vector<double> ranks;
  for (double x : all) {
    double below = 0;
    double equal = 0;
    for (double y : all) {
      below += y < x;
      equal += y == x;
    }
    // equal counts x itself: in 5, 7, 7 each 7 has one value below and two equal, giving 2.5, the
    // mean of ranks 2 and 3.
    ranks.push_back(below + (equal + 1) / 2);
  }
  const double meanRank = (n + 1) / 2;
  double squares = 0;
  for (double r : ranks) squares += (r - meanRank) * (r - meanRank);
  // The variance of the sum of m draws without replacement from the ranks.
  const double variance = m * (n - m) / (n * (n - 1)) * squares;
  // U of the second set is mn less that of the first, R - m(m+1)/2, R the
  // first set's rank sum: the same distance from the centre.
  double rankSum = 0;
  for (size_t i = 0; i < a.size(); ++i) rankSum += ranks[i];
  const double distance = std::abs(rankSum - m * meanRank);
  // When all values are tied the ranks do not vary, and z would divide by zero.
  if (variance <= 0) return 1;
  const double z = std::max(0.0, distance - 0.5) / std::sqrt(variance);
  return std::min(1.0, std::erfc(z / std::sqrt(2.0)));
}

double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (double x : a) {
    for (double y : b) ratios.push_back(y / x);
  }
  std::sort(ratios.begin(), ratios.end());
  const size_t k = ratios.size();
  // The geometric mean turns into its reciprocal when the sets are swapped: 2 and 8 give 4, 1/8
  // and 1/2 give 1/4.
  return k % 2 ? ratios[k / 2] : std::sqrt(ratios[k / 2 - 1] * ratios[k / 2]);
}

// Both sets need at least one value, and the values must be positive for their logarithms.
std::optional<std::pair<double, double>> AcceptedRatios(const std::vector<double>& a, const std::vector<double>& b,
                                                        bool exact) {
  std::vector<double> steps;  // log ratios at which U changes
  for (double x : a) {
    for (double y : b) steps.push_back(std::log(y / x));
  }
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  const auto accepted = [&](double logRatio) {
    std::vector<double> shifted;
    // Subtracting the log ratio divides b by it; logarithms keep the order, which is all the rank
    // tests use.
    for (double y : b) shifted.push_back(std::log(y) - logRatio);
    std::vector<double> logA;
    for (double x : a) logA.push_back(std::log(x));
    return (exact ? ExactP(logA, shifted) : NormalP(logA, shifted)) >= 0.05;
  };
  // Beyond the ends the test sees every b above, or below, every a.
  if (accepted(steps.front() - 1) || accepted(steps.back() + 1)) return std::nullopt;
  std::optional<double> low;
  double high = 0;
  // U stays the same between two neighbouring steps, so the midpoint answers for the whole gap. If
  // only the gap from 0.2 to 0.3 is accepted, these become the bounds.
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    if (!accepted((steps[i] + steps[i + 1]) / 2)) continue;
    if (!low) low = steps[i];
    high = steps[i + 1];
  }
  if (!low) return std::nullopt;
  return std::make_pair(std::exp(*low), std::exp(high));
}

}  // namespace orv::rank_reference
