// The millisecond tick on POSIX: CLOCK_MONOTONIC, which no change of the
// wall-clock time moves, cut to 32 bits so that it wraps like a tick count.
#include "platform/clock.h"

#include <time.h>

namespace orv {

uint32_t TickMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace orv
