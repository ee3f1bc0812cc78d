// The real-time priority class of Windows for the benchmark's process; worker
// threads take their priority from it. The result is not examined: where the
// class is not granted, Windows gives the highest class it allows.
#include "platform/priority.h"

#include <windows.h>

namespace orv {

void RaiseProcessPriority() { SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS); }

}  // namespace orv
