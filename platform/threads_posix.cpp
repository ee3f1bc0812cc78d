// POSIX threads for the benchmark's workers.
//
// POSIX has no suspended threads, so a created thread is only a record: its
// body, its argument and its processor. ResumeCreatedThread starts the real
// thread, with the processor binding and a small stack already in its
// creation attributes, which is both the cheapest way to start a bound thread
// and a guarantee that it cannot run before it is resumed.
// A binding to a processor outside the process's affinity set (or beyond the
// machine) is dropped, as the thread would otherwise fail to start.
//
// A thread that cannot be started would lose its rows. Its body runs on the
// calling thread instead, once every thread of the group has been started,
// at the start of the wait: the workers that could be had run beside it.
#include "platform/threads.h"
#include "platform/thread_creation_posix.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>

namespace orv {
namespace {

#if defined(ORVMARK_SANITIZER)
constexpr size_t WorkerStackBytes = 1024 * 1024;
#else
constexpr size_t WorkerStackBytes = 128 * 1024;
#endif

// Room for several scenes' worth of threads at once; a slot is taken at
// creation and given back by CloseThread.
constexpr int SlotCount = 64;

struct ThreadSlot {
  std::atomic<bool> taken;
  ThreadBody body;
  int32_t argument;
  int processor;  // -1: no binding
  bool started;
  bool runsOnCaller;  // resumed, but no thread could be started for it
  pthread_t thread;
};

ThreadSlot Slots[SlotCount];

void* ThreadEntry(void* raw) {
  ThreadSlot* slot = static_cast<ThreadSlot*>(raw);
  slot->body(slot->argument);
  return nullptr;
}

}  // namespace

ThreadHandle CreateSuspendedThread(ThreadBody body, int32_t argument) {
  for (int i = 0;; i = (i + 1) % SlotCount) {
    bool expected = false;
    if (Slots[i].taken.compare_exchange_strong(expected, true)) {
      Slots[i].body = body;
      Slots[i].argument = argument;
      Slots[i].processor = -1;
      Slots[i].started = false;
      Slots[i].runsOnCaller = false;
      return ThreadHandle{i};
    }
  }
}

void BindThreadToProcessor(ThreadHandle thread, int processor) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (processor < 0 || processor >= CPU_SETSIZE || !CPU_ISSET(processor, &allowed)) return;
  Slots[thread.value].processor = processor;
}

void ResumeCreatedThread(ThreadHandle thread) {
  ThreadSlot& slot = Slots[thread.value];
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, WorkerStackBytes);
  if (slot.processor >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(slot.processor, &one);
    pthread_attr_setaffinity_np(&attributes, sizeof one, &one);
  }
  slot.started = CreateWorkerThread(&slot.thread, &attributes, ThreadEntry, &slot) == 0;
  pthread_attr_destroy(&attributes);
  // The thread could not be had: its rows must still be rendered, on the
  // caller's thread once the rest of the group is running (WaitForThreads).
  slot.runsOnCaller = !slot.started;
}

void WaitForThreads(const ThreadHandle* threads, int count) {
  for (int i = 0; i < count; ++i) {
    ThreadSlot& slot = Slots[threads[i].value];
    if (slot.runsOnCaller) slot.body(slot.argument);
    slot.runsOnCaller = false;
  }
  for (int i = 0; i < count; ++i) {
    ThreadSlot& slot = Slots[threads[i].value];
    if (slot.started) pthread_join(slot.thread, nullptr);
    slot.started = false;
  }
}

void CloseThread(ThreadHandle thread) { Slots[thread.value].taken.store(false); }

}  // namespace orv
