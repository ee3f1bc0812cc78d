/*
 * Works out the middle and the scatter of a set of figures; SpreadOf takes its median from Median.
 */
#include "cli/report/statistics.h"

#include <algorithm>
#include <cmath>

namespace orv::cli {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const size_t middle = values.size() / 2;
  // Reorders the values, which is why Median takes its own copy.
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  // Nothing before the middle is larger than upper, so the largest there is its neighbour: 4, 1,
  // 3, 2 gives 2 and 3, median 2.5.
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
  // A single figure would divide by n - 1 = 0.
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

}  // namespace orv::cli
