/*
 * Divides iterations by nanoseconds and scales by 1e3: 6,000 iterations in 2,000 ns give 3,000.
 */
#include "cli/engine/speed.h"

namespace orv::cli {

double MillionsPerSecond(uint64_t iterations, std::chrono::nanoseconds time) {
  if (time.count() <= 0) return 0;
  return static_cast<double>(iterations) / static_cast<double>(time.count()) * 1e3;
}

}  // namespace orv::cli
