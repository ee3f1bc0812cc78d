// Speeds measured over passes, and the figures a summary gives of them.
#pragma once

#include <vector>

#include "cli/engine/speed.h"

namespace orv::cli {

// The middle value; the mean of the two middle ones for an even count; 0 for none.
double Median(std::vector<double> values);

struct SpeedStats {
  double min = 0;
  double median = 0;
  double max = 0;
};

// Minimum, median and maximum; all 0 for no values.
SpeedStats StatsOf(const std::vector<double>& values);

}  // namespace orv::cli
