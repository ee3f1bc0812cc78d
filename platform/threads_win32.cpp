// Win32 threads for the benchmark's workers.
//
// A worker is created suspended (CREATE_SUSPENDED together with the bit
// 0x100, on which nothing relies), with no security attributes, the default
// stack and one thread-id word shared by every creation; it is bound to its
// processor with SetThreadAffinityMask, released with ResumeThread, waited for
// with WaitForMultipleObjectsEx and closed with CloseHandle. No result of these
// calls is examined.
//
// The start routine Windows calls takes a pointer-sized parameter, the body a
// 32-bit argument: the argument travels as the parameter itself, and the body
// is reached through a small static table of trampolines, one per distinct
// body, so that creating a thread allocates nothing.
#include "platform/threads.h"
#include "platform/thread_creation_win32.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace orv {
namespace {

constexpr DWORD WorkerCreationFlags = 0x104;  // CREATE_SUSPENDED | 0x100

// Receives the id of every created thread, each creation overwriting the last.
DWORD ThreadIdWord;

// Distinct bodies a process may use; the benchmark itself uses one.
constexpr int BodySlotCount = 8;
std::atomic<ThreadBody> Bodies[BodySlotCount];

template <int Slot>
DWORD WINAPI Trampoline(LPVOID parameter) {
  Bodies[Slot].load(std::memory_order_relaxed)(
      static_cast<int32_t>(reinterpret_cast<intptr_t>(parameter)));
  return 0;
}

constexpr LPTHREAD_START_ROUTINE Trampolines[BodySlotCount] = {
    Trampoline<0>, Trampoline<1>, Trampoline<2>, Trampoline<3>,
    Trampoline<4>, Trampoline<5>, Trampoline<6>, Trampoline<7>,
};

// The slot whose trampoline calls body, taking a free one the first time.
int SlotOf(ThreadBody body) {
  for (int i = 0; i < BodySlotCount; ++i) {
    ThreadBody seen = nullptr;
    if (Bodies[i].compare_exchange_strong(seen, body) || seen == body) return i;
  }
  std::abort();  // more distinct bodies than the table holds: a build fault
}

HANDLE HandleOf(ThreadHandle thread) { return reinterpret_cast<HANDLE>(thread.value); }

}  // namespace

static_assert(sizeof(ThreadHandle) == sizeof(HANDLE),
              "an array of ThreadHandle is handed to the wait as an array of HANDLE");

ThreadHandle CreateSuspendedThread(ThreadBody body, int32_t argument) {
  HANDLE thread = CreateWorkerThread(Trampolines[SlotOf(body)],
                                     reinterpret_cast<LPVOID>(static_cast<intptr_t>(argument)),
                                     WorkerCreationFlags, &ThreadIdWord);
  return ThreadHandle{reinterpret_cast<intptr_t>(thread)};
}

void BindThreadToProcessor(ThreadHandle thread, int processor) {
  if (processor < 0 || processor >= static_cast<int>(8 * sizeof(DWORD_PTR))) return;
  SetThreadAffinityMask(HandleOf(thread), static_cast<DWORD_PTR>(1) << processor);
}

void ResumeCreatedThread(ThreadHandle thread) { ResumeThread(HandleOf(thread)); }

void WaitForThreads(const ThreadHandle* threads, int count) {
  const HANDLE* handles = reinterpret_cast<const HANDLE*>(threads);
  // One wait takes at most MAXIMUM_WAIT_OBJECTS (64) handles; a scene's 16 need one.
  for (int first = 0; first < count; first += MAXIMUM_WAIT_OBJECTS) {
    const int n = count - first < MAXIMUM_WAIT_OBJECTS ? count - first : MAXIMUM_WAIT_OBJECTS;
    WaitForMultipleObjectsEx(static_cast<DWORD>(n), handles + first, TRUE, INFINITE, FALSE);
  }
}

void CloseThread(ThreadHandle thread) { CloseHandle(HandleOf(thread)); }

}  // namespace orv
