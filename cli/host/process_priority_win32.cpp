// Windows: the highest class that is not real-time. Any user is granted the
// high class; the real-time class, which this never asks for, would put the
// workers above the system's own input and disk threads.
#include <windows.h>

#include "cli/host/process_priority.h"

namespace orv::cli {

void RaiseProcessPriority() {
  const HANDLE self = GetCurrentProcess();
  if (!SetPriorityClass(self, HIGH_PRIORITY_CLASS)) SetPriorityClass(self, ABOVE_NORMAL_PRIORITY_CLASS);
}

}  // namespace orv::cli
