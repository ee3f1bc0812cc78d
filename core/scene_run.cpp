/*
 * Runs one scene on fresh threads whose handles sit in one shared array, so calls must not
 * overlap.
 */
#include "core/scene_run.h"

#include "core/row_worker.h"

namespace orv {
namespace {

ThreadHandle WorkerHandles[WorkerCount];

}  // namespace

void RunScene(ThreadBody worker) {
  for (int i = 0; i < WorkerCount; ++i) WorkerHandles[i] = CreateSuspendedThread(worker, i);
  // Relaxed order is enough here because no worker runs until the resume loop below.
  ProgramRun.RowCounter.store(FirstCounterValue, std::memory_order_relaxed);
  for (int i = 0; i < WorkerCount; ++i) BindThreadToProcessor(WorkerHandles[i], i);
  for (int i = 0; i < WorkerCount; ++i) ResumeCreatedThread(WorkerHandles[i]);
  WaitForThreads(WorkerHandles, WorkerCount);
  for (int i = 0; i < WorkerCount; ++i) CloseThread(WorkerHandles[i]);
}

}  // namespace orv
