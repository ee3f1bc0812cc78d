// The speed of rendering: iterations over time.
#pragma once

#include <cstdint>

namespace orv::cli {

// Million iterations per second for that many iterations in that many seconds;
// 0 when no time passed.
double MillionsPerSecond(uint64_t iterations, double seconds);

}  // namespace orv::cli
