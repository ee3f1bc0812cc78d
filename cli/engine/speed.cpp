#include "cli/engine/speed.h"

namespace orv::cli {

double MillionsPerSecond(uint64_t iterations, double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<double>(iterations) / seconds / 1e6;
}

}  // namespace orv::cli
