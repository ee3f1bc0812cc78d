// Win32 threads for the benchmark's workers.
//
// A worker is created suspended (CREATE_SUSPENDED together with the bit
// 0x100, on which nothing relies), with no security attributes, the default
// stack and one thread-id word shared by every creation; it is bound to its
// processor with SetThreadAffinityMask, released with ResumeThread, waited for
// with WaitForMultipleObjectsEx and closed with CloseHandle. No result of these
// calls is examined but that of the creation.
//
// A thread that cannot be created (no memory, no address space for its
// stack) would lose its rows. Its body and argument are kept instead, and the
// body runs on the calling thread at the start of the wait, once every thread
// of the group has been resumed: after whatever the caller did between
// creation and release (the scene run sets RowCounter there), and beside the
// workers that could be had, as the POSIX threads do; the wait then covers
// the threads that exist. The handle of such a worker is a record number with the
// low bit set, which no kernel handle has (they are multiples of four).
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

// Workers whose thread could not be created, from their creation until
// CloseThread; room for several scenes' worth, as a scene has 16 workers.
constexpr int DeferredSlotCount = 64;
struct DeferredWorker {
  std::atomic<bool> taken;
  ThreadBody body;
  int32_t argument;
};
DeferredWorker Deferred[DeferredSlotCount];

constexpr intptr_t DeferredTag = 1;

bool IsDeferred(ThreadHandle thread) { return (thread.value & DeferredTag) != 0; }
DeferredWorker& DeferredOf(ThreadHandle thread) { return Deferred[thread.value >> 2]; }

ThreadHandle Defer(ThreadBody body, int32_t argument) {
  for (int i = 0; i < DeferredSlotCount; ++i) {
    bool expected = false;
    if (Deferred[i].taken.compare_exchange_strong(expected, true)) {
      Deferred[i].body = body;
      Deferred[i].argument = argument;
      return ThreadHandle{static_cast<intptr_t>(i) << 2 | DeferredTag};
    }
  }
  std::abort();  // 64 workers without a thread and none closed: a caller's fault
}

HANDLE HandleOf(ThreadHandle thread) { return reinterpret_cast<HANDLE>(thread.value); }

}  // namespace

ThreadHandle CreateSuspendedThread(ThreadBody body, int32_t argument) {
  HANDLE thread = CreateWorkerThread(Trampolines[SlotOf(body)],
                                     reinterpret_cast<LPVOID>(static_cast<intptr_t>(argument)),
                                     WorkerCreationFlags, &ThreadIdWord);
  if (thread == nullptr) return Defer(body, argument);
  return ThreadHandle{reinterpret_cast<intptr_t>(thread)};
}

void BindThreadToProcessor(ThreadHandle thread, int processor) {
  if (IsDeferred(thread)) return;  // it will run on the caller's thread, wherever that is
  if (processor < 0 || processor >= static_cast<int>(8 * sizeof(DWORD_PTR))) return;
  SetThreadAffinityMask(HandleOf(thread), static_cast<DWORD_PTR>(1) << processor);
}

void ResumeCreatedThread(ThreadHandle thread) {
  // No thread to resume: the body runs at the start of the wait.
  if (IsDeferred(thread)) return;
  ResumeThread(HandleOf(thread));
}

void WaitForThreads(const ThreadHandle* threads, int count) {
  // The workers without a thread, here, while the others run.
  for (int i = 0; i < count; ++i) {
    if (!IsDeferred(threads[i])) continue;
    const DeferredWorker& worker = DeferredOf(threads[i]);
    worker.body(worker.argument);
  }
  // One wait takes at most MAXIMUM_WAIT_OBJECTS (64) handles; a scene's 16
  // need one. Workers without a thread have run and are left out.
  HANDLE running[MAXIMUM_WAIT_OBJECTS];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (!IsDeferred(threads[i])) running[n++] = HandleOf(threads[i]);
    if (n == MAXIMUM_WAIT_OBJECTS || (i == count - 1 && n > 0)) {
      WaitForMultipleObjectsEx(static_cast<DWORD>(n), running, TRUE, INFINITE, FALSE);
      n = 0;
    }
  }
}

void CloseThread(ThreadHandle thread) {
  if (IsDeferred(thread)) {
    DeferredOf(thread).taken.store(false);
    return;
  }
  CloseHandle(HandleOf(thread));
}

}  // namespace orv
