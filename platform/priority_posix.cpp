// Process priority on POSIX (Linux): the lowest nice value the process may
// take, which is the highest time-sharing priority.
//
// Deliberately not a real-time policy (SCHED_FIFO or SCHED_RR): sixteen
// CPU-bound threads under such a policy can starve the display server and
// the rest of the machine for the whole run. On Linux a nice value belongs to
// the calling thread; threads created after this call inherit it, so it must
// run on the main thread before the first worker exists.
#include "platform/priority.h"

#include <sys/resource.h>

#include <cerrno>

namespace orv {
namespace {
constexpr int HighestNice = -20;
constexpr int LowestNice = 19;
}  // namespace

void RaiseProcessPriority() {
  if (setpriority(PRIO_PROCESS, 0, HighestNice) == 0) return;

  // Unprivileged: RLIMIT_NICE grants nice values down to 20 - limit.
  rlimit limit{};
  if (getrlimit(RLIMIT_NICE, &limit) != 0) return;
  const long granted = limit.rlim_cur == RLIM_INFINITY ? 40 : static_cast<long>(limit.rlim_cur);
  long floor = 20 - granted;
  if (floor < HighestNice) floor = HighestNice;
  if (floor > LowestNice) return;

  errno = 0;
  const int current = getpriority(PRIO_PROCESS, 0);
  if (errno != 0 || floor >= current) return;  // nothing better granted: unchanged
  setpriority(PRIO_PROCESS, 0, static_cast<int>(floor));
}

}  // namespace orv
