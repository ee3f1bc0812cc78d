// Linux: the processors of the calling thread's affinity mask
// (sched_getaffinity), CPU numbers below CPU_SETSIZE (1024).
#include <sched.h>

#include "cli/host/processor_budget.h"

namespace orv::cli {

std::vector<int> AffinityProcessors() {
  std::vector<int> processors;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return processors;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &allowed)) processors.push_back(i);
  }
  return processors;
}

}  // namespace orv::cli
