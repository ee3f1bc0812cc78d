// Linux: sched_setaffinity of the calling thread (pid 0) to one CPU of
// cpu_set_t's fixed size, so CPU numbers beyond CPU_SETSIZE (1024) are not
// bound.
#include "cli/host/thread_binding.h"

#include <sched.h>

#include <cstring>

namespace orv::cli {
namespace {

bool BindTo(int processor) {
  if (processor < 0 || processor >= CPU_SETSIZE) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

}  // namespace

bool BindCallingThread(int processor) { return BindTo(processor); }

TemporaryBinding::TemporaryBinding(int processor) {
  static_assert(sizeof(cpu_set_t) <= sizeof earlier_);
  cpu_set_t earlier;
  if (sched_getaffinity(0, sizeof earlier, &earlier) != 0) return;
  std::memcpy(earlier_, &earlier, sizeof earlier);
  bound_ = BindTo(processor);
}

TemporaryBinding::~TemporaryBinding() {
  if (!bound_) return;
  cpu_set_t earlier;
  std::memcpy(&earlier, earlier_, sizeof earlier);
  sched_setaffinity(0, sizeof earlier, &earlier);
}

}  // namespace orv::cli
