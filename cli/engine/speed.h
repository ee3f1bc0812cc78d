// The speed of rendering, the one figure every report gives: iterations over
// time.
#pragma once

#include <chrono>
#include <cstdint>

namespace orv::cli {

// Million iterations per second for that many iterations in that time;
// 0 when no time passed.
double MillionsPerSecond(uint64_t iterations, std::chrono::nanoseconds time);

}  // namespace orv::cli
