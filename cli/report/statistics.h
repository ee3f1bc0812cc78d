// The figures a summary gives of measured speeds: the median, the smallest
// and largest, and how far apart they lie.
#pragma once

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

}  // namespace orv::cli
