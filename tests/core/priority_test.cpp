// The run's priority: the lowest nice value the process is granted, on the
// calling thread and every thread created after it, and never a real-time
// policy. Each case runs in a child process, which keeps this one unchanged.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/priority.h"

namespace orv {
namespace {

struct Observed {
  int mainNice;
  int laterThreadNice;
  int laterThreadPolicy;
};

int ThreadNice() {
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

void* ObserveLaterThread(void* out) {
  Observed* observed = static_cast<Observed*>(out);
  observed->laterThreadNice = ThreadNice();
  observed->laterThreadPolicy = sched_getscheduler(0);
  return nullptr;
}

// Runs the raise in a child, first giving up root for an unprivileged user
// with the given RLIMIT_NICE when asked; returns what the child saw.
Observed RaiseInChild(bool unprivileged, rlim_t niceLimit) {
  int channel[2];
  EXPECT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (unprivileged) {
      const rlimit limit{niceLimit, niceLimit};
      if (setrlimit(RLIMIT_NICE, &limit) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    }
    RaiseProcessPriority();
    Observed observed{ThreadNice(), 0, 0};
    pthread_t later;
    pthread_create(&later, nullptr, ObserveLaterThread, &observed);
    pthread_join(later, nullptr);
    const bool written = write(channel[1], &observed, sizeof observed) == sizeof observed;
    _exit(written ? 0 : 3);
  }
  close(channel[1]);
  Observed observed{};
  EXPECT_EQ(read(channel[0], &observed, sizeof observed), static_cast<ssize_t>(sizeof observed));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return observed;
}

TEST(RaiseProcessPriority, PrivilegedGetsNiceMinus20OnLaterThreadsTooAndNoRealTimePolicy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to be granted nice -20";
  const Observed observed = RaiseInChild(false, 0);
  EXPECT_EQ(observed.mainNice, -20);
  EXPECT_EQ(observed.laterThreadNice, -20);
  EXPECT_EQ(observed.laterThreadPolicy, SCHED_OTHER);
}

TEST(RaiseProcessPriority, UnprivilegedGetsWhatItsNiceLimitAllows) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up an unprivileged child";
  errno = 0;
  if (getpriority(PRIO_PROCESS, 0) != 0 || errno != 0) GTEST_SKIP() << "the table assumes a start at nice 0";
  struct Case {
    rlim_t limit;
    int nice;
  };
  const Case cases[] = {
      {25, -5},   // the limit grants nice values down to 20 - 25
      {40, -20},  // the whole range
      {50, -20},  // more than the whole range: still -20
      {21, -1},   // one step
      {20, 0},    // down to 0, where it already is: unchanged
      {1, 0},     // down to 19 only: unchanged, never lowered
      {0, 0},     // nothing granted: unchanged
  };
  // Only limits up to the hard one can be set without CAP_SYS_RESOURCE.
  rlimit hard{};
  ASSERT_EQ(getrlimit(RLIMIT_NICE, &hard), 0);
  for (const Case& c : cases) {
    if (c.limit > hard.rlim_max) {
      std::printf("RLIMIT_NICE %lu is above the hard limit %lu here: not tried\n",
                  static_cast<unsigned long>(c.limit), static_cast<unsigned long>(hard.rlim_max));
      continue;
    }
    const Observed observed = RaiseInChild(true, c.limit);
    EXPECT_EQ(observed.mainNice, c.nice) << "RLIMIT_NICE " << c.limit;
    EXPECT_EQ(observed.laterThreadNice, c.nice) << "RLIMIT_NICE " << c.limit;
    EXPECT_EQ(observed.laterThreadPolicy, SCHED_OTHER) << "RLIMIT_NICE " << c.limit;
  }
}

}  // namespace
}  // namespace orv
