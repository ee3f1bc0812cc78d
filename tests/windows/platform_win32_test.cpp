// The Windows platform layer under the conditions the benchmark relies on:
// the x87 unit at 53-bit precision in every thread, worker threads that do not
// run before they are resumed, each bound to its processor, all waited for.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/threads.h"

namespace orv {
namespace {

// The Windows default: all exceptions masked, 53-bit precision, round to nearest.
constexpr uint16_t DoublePrecisionControlWord = 0x027F;

uint16_t X87ControlWord() {
  uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

TEST(X87ControlWord, MainThreadRunsAtDoublePrecision) {
  EXPECT_EQ(X87ControlWord(), DoublePrecisionControlWord);
}

DWORD WINAPI ReportControlWord(LPVOID out) {
  *static_cast<uint16_t*>(out) = X87ControlWord();
  return 0;
}

TEST(X87ControlWord, CreateThreadThreadRunsAtDoublePrecision) {
  uint16_t word = 0;
  HANDLE thread = CreateThread(nullptr, 0, ReportControlWord, &word, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(word, DoublePrecisionControlWord);
}

// What each worker saw, by its argument.
constexpr int Workers = 16;
struct Seen {
  std::atomic<int> runs;
  uint16_t controlWord;
  DWORD_PTR affinityWhileRunning;
};
Seen Observed[Workers];
std::atomic<int> Started{0};
std::atomic<int> OutOfRange{0};
DWORD_PTR ProcessMask = 0;

void RecordingBody(int32_t argument) {
  Started.fetch_add(1);
  if (argument < 0 || argument >= Workers) {
    OutOfRange.fetch_add(1);
    return;
  }
  Seen& seen = Observed[argument];
  seen.runs.fetch_add(1);
  seen.controlWord = X87ControlWord();
  // Setting the process's mask gives back the thread's mask as it was.
  seen.affinityWhileRunning = SetThreadAffinityMask(GetCurrentThread(), ProcessMask);
}

TEST(Win32Threads, WorkersWaitForResumeRunOnTheirProcessorAndAreAllAwaited) {
  DWORD_PTR systemMask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &ProcessMask, &systemMask));

  ThreadHandle handles[Workers];
  for (int i = 0; i < Workers; ++i) handles[i] = CreateSuspendedThread(RecordingBody, i);
  for (int i = 0; i < Workers; ++i) BindThreadToProcessor(handles[i], i);
  Sleep(200);  // time enough for a thread created runnable to have started
  EXPECT_EQ(Started.load(), 0) << "a thread ran before it was resumed";

  for (int i = 0; i < Workers; ++i) ResumeCreatedThread(handles[i]);
  WaitForThreads(handles, Workers);
  // Every thread has ended when the wait returns: none is still running.
  for (int i = 0; i < Workers; ++i) {
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(reinterpret_cast<HANDLE>(handles[i].value), &code));
    EXPECT_NE(code, static_cast<DWORD>(STILL_ACTIVE)) << i;
  }
  for (int i = 0; i < Workers; ++i) CloseThread(handles[i]);

  EXPECT_EQ(Started.load(), Workers);
  EXPECT_EQ(OutOfRange.load(), 0);
  for (int i = 0; i < Workers; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Observed[i].runs.load(), 1);
    EXPECT_EQ(Observed[i].controlWord, DoublePrecisionControlWord);
    const DWORD_PTR own = static_cast<DWORD_PTR>(1) << i;
    // A processor the process may use binds the worker to it alone; any
    // other leaves the worker on the process's processors.
    EXPECT_EQ(Observed[i].affinityWhileRunning, (ProcessMask & own) ? own : ProcessMask);
  }
}

}  // namespace
}  // namespace orv
