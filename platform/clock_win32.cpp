// The millisecond tick count of Windows: GetTickCount, which wraps every
// 49.7 days; the benchmark only takes differences modulo 2^32.
#include "platform/clock.h"

#include <windows.h>

namespace orv {

uint32_t TickMilliseconds() { return GetTickCount(); }

}  // namespace orv
