// The priority orvmark's process runs at.
#pragma once

namespace orv::cli {

// On Windows: the process raised to the highest priority class granted
// without the real-time one (HIGH_PRIORITY_CLASS, else
// ABOVE_NORMAL_PRIORITY_CLASS), never REALTIME_PRIORITY_CLASS, whose busy
// workers would starve the machine's own threads. On Linux: nothing; the
// process keeps the priority it was started with (nice).
void RaiseProcessPriority();

}  // namespace orv::cli
