// The benchmark's clock.
#pragma once

#include <cstdint>

namespace orv {

// Milliseconds on a steady clock, as a 32-bit count that wraps: the
// difference of two readings modulo 2^32 is the time between them.
uint32_t TickMilliseconds();

}  // namespace orv
