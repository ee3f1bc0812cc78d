// Worker threads that cannot be created, on POSIX. This file defines the
// platform layer's CreateWorkerThread itself, in place of the library's, and
// fails the creations the test names by their order (the n-th creation is
// the n-th worker resumed); every other creation is the real pthread_create.
// A worker not created must still do its work: its body runs on the calling
// thread once every created worker is running, beside them.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "kernels/pair_kernel.h"
#include "platform/thread_creation_posix.h"
#include "platform/threads.h"
#include "tests/support/frame_check.h"
#include "tests/support/scene_sums.h"

namespace orv {
namespace {

// Bit n set: the n-th creation since the count was reset fails.
std::atomic<uint32_t> FailingCreations{0};
std::atomic<int> Creations{0};

}  // namespace

int CreateWorkerThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                       void* parameter) {
  const int n = Creations.fetch_add(1);
  if (n < 32 && (FailingCreations.load() >> n & 1u)) return EAGAIN;  // as with no thread to be had
  return pthread_create(thread, attributes, start, parameter);
}

namespace {

constexpr int Workers = 16;

struct FailureCase {
  uint32_t failing;
  const char* what;
};
const FailureCase FailureCases[] = {
    {1u << 3, "one worker in the middle"},
    {1u << 0 | 1u << 7 | 1u << 15, "the first, one in the middle and the last"},
    {0xFFFFu, "every worker"},
};

void FailCreations(uint32_t failing) {
  Creations.store(0);
  FailingCreations.store(failing);
}

// What each worker saw, by its argument.
struct Seen {
  std::atomic<int> runs;
  std::thread::id thread;
  int alongside;  // a body run on the caller: the created workers running meanwhile
};
Seen Observed[Workers];
std::atomic<int> Started{0};
// Created workers inside their body, and bodies still to run on the caller.
std::atomic<int> Running{0};
std::atomic<int> CallerBodiesLeft{0};
std::thread::id CallerThread;
int CreatedCount;

template <class Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A worker on a thread of its own stays in its body until every body left
// to the caller has run; a body on the caller waits for the created workers
// to be running beside it, and records how many were. Workers not yet
// created while the caller works would never be seen.
void RecordingBody(int32_t argument) {
  Started.fetch_add(1);
  Seen& seen = Observed[argument];
  seen.thread = std::this_thread::get_id();
  if (seen.thread == CallerThread) {
    WaitFor([] { return Running.load() == CreatedCount; }, std::chrono::seconds(10));
    seen.alongside = Running.load();
    CallerBodiesLeft.fetch_sub(1);
  } else {
    Running.fetch_add(1);
    WaitFor([] { return CallerBodiesLeft.load() == 0; }, std::chrono::seconds(60));
    Running.fetch_sub(1);
  }
  seen.runs.fetch_add(1);
}

TEST(PosixThreadsNotCreated, RunOnTheCallerBesideTheCreatedWorkers) {
  CallerThread = std::this_thread::get_id();
  for (const FailureCase& c : FailureCases) {
    SCOPED_TRACE(c.what);
    for (Seen& seen : Observed) {
      seen.runs.store(0);
      seen.thread = std::thread::id();
      seen.alongside = -1;
    }
    const int failing = __builtin_popcount(c.failing);
    CreatedCount = Workers - failing;
    Started.store(0);
    Running.store(0);
    CallerBodiesLeft.store(failing);
    FailCreations(c.failing);

    ThreadHandle handles[Workers];
    for (int i = 0; i < Workers; ++i) handles[i] = CreateSuspendedThread(RecordingBody, i);
    for (int i = 0; i < Workers; ++i) BindThreadToProcessor(handles[i], i);
    for (int i = 0; i < Workers; ++i) ResumeCreatedThread(handles[i]);
    WaitForThreads(handles, Workers);
    FailCreations(0);
    EXPECT_EQ(Started.load(), Workers);

    for (int i = 0; i < Workers; ++i) {
      SCOPED_TRACE(i);
      const bool created = !(c.failing >> i & 1u);
      EXPECT_EQ(Observed[i].runs.load(), 1);
      if (created) {
        EXPECT_NE(Observed[i].thread, CallerThread);
      } else {
        EXPECT_EQ(Observed[i].thread, CallerThread);
        EXPECT_EQ(Observed[i].alongside, CreatedCount) << "created workers not running beside the caller";
      }
    }
    for (int i = 0; i < Workers; ++i) CloseThread(handles[i]);
  }
}

uint32_t Frame[FrameHeight * FrameWidth];

TEST(SceneRunWithThreadsNotCreated, RendersEveryRowAndCountsEveryIteration) {
  constexpr int Scene = 7;  // the cheapest
  BuildColourTable();
  for (const FailureCase& c : FailureCases) {
    SCOPED_TRACE(c.what);
    for (uint32_t& pixel : Frame) pixel = 0;
    ProgramRun.FrameTarget = FrameTargetView{reinterpret_cast<uint8_t*>(Frame), FrameWidth * 4};
    ProgramRun.SceneIndex = Scene;
    ProgramRun.PassTotal.store(0);
    FailCreations(c.failing);
    RunScene(RowWorker<PairWorkerBinding>);
    FailCreations(0);

    EXPECT_EQ(ProgramRun.PassTotal.load(), scene_sums::Sums(reference::RealParts::ProductRule)[Scene]);
    EXPECT_EQ(ProgramRun.RowCounter.load(), 615);
    const frame_check::Result frame = frame_check::Compare(
        frame_check::InMemory(ProgramRun.FrameTarget.base, ProgramRun.FrameTarget.pitch),
        {Scene, reference::RealParts::ProductRule, FrameWidth, 0});
    EXPECT_EQ(frame.differingRows, 0) << frame_check::WrongSumText(frame);
  }
}

}  // namespace
}  // namespace orv
