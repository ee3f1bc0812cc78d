// The priority of the benchmark's process during the timed run.
#pragma once

namespace orv {

// Raises the calling process to the highest priority the platform grants it;
// threads created afterwards inherit it. Never lowered again.
void RaiseProcessPriority();

}  // namespace orv
