// Worker threads that cannot be created, under Wine. This file defines the
// platform layer's CreateWorkerThread itself, in place of the library's, and
// fails the creation of the workers whose arguments the test names; every
// other creation is the real CreateThread. A worker not created must still do
// its work: its body runs on the calling thread once every created worker is
// running, beside them, and the wait covers the threads that exist.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "kernels/pair_kernel.h"
#include "platform/thread_creation_win32.h"
#include "platform/threads.h"
#include "tests/support/reference.h"

namespace orv {
namespace {

// Bit i set: the creation of the thread whose argument is i fails.
std::atomic<uint32_t> FailingArguments{0};

}  // namespace

HANDLE CreateWorkerThread(LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                          LPDWORD threadId) {
  const intptr_t argument = reinterpret_cast<intptr_t>(parameter);
  if (argument >= 0 && argument < 32 && (FailingArguments.load() >> argument & 1u)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // as when no stack can be had
    return nullptr;
  }
  return CreateThread(nullptr, 0, start, parameter, flags, threadId);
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

// What each worker saw, by its argument.
struct Seen {
  std::atomic<int> runs;
  DWORD threadId;
  int releaseSeen;
  int alongside;  // a body run on the caller: the created workers running meanwhile
};
Seen Observed[Workers];
std::atomic<int> Started{0};
// Set by the test between the creation and the release of the workers, as
// the scene run sets ProgramRun.RowCounter.
std::atomic<int> Released{0};
// Created workers inside their body, and bodies still to run on the caller.
std::atomic<int> Running{0};
std::atomic<int> CallerBodiesLeft{0};
DWORD CallerThread;

// Waits for the condition for at most the given time; true if it held.
template <class Condition>
bool WaitFor(Condition condition, DWORD milliseconds) {
  for (const DWORD start = GetTickCount(); !condition();) {
    if (GetTickCount() - start > milliseconds) return false;
    Sleep(1);
  }
  return true;
}

// A worker on a thread of its own stays in its body until every body left
// to the caller has run; a body on the caller waits for the created workers
// to be running beside it, and records how many were. Workers held back
// until the caller's bodies are done (still suspended) would never be seen.
int CreatedCount;
void RecordingBody(int32_t argument) {
  Started.fetch_add(1);
  Seen& seen = Observed[argument];
  seen.threadId = GetCurrentThreadId();
  seen.releaseSeen = Released.load();
  if (seen.threadId == CallerThread) {
    WaitFor([] { return Running.load() == CreatedCount; }, 10000);
    seen.alongside = Running.load();
    CallerBodiesLeft.fetch_sub(1);
  } else {
    Running.fetch_add(1);
    WaitFor([] { return CallerBodiesLeft.load() == 0; }, 60000);
    // Long enough that a wait returning early finds a worker still running.
    Sleep(100);
    Running.fetch_sub(1);
  }
  seen.runs.fetch_add(1);
}

TEST(Win32ThreadsNotCreated, RunOnTheCallerBesideTheCreatedWorkersAndTheWaitCoversTheRest) {
  CallerThread = GetCurrentThreadId();
  for (const FailureCase& c : FailureCases) {
    SCOPED_TRACE(c.what);
    for (Seen& seen : Observed) {
      seen.runs.store(0);
      seen.threadId = 0;
      seen.releaseSeen = -1;
      seen.alongside = -1;
    }
    const int failing = __builtin_popcount(c.failing);
    CreatedCount = Workers - failing;
    Started.store(0);
    Released.store(0);
    Running.store(0);
    CallerBodiesLeft.store(failing);
    FailingArguments.store(c.failing);

    ThreadHandle handles[Workers];
    for (int i = 0; i < Workers; ++i) handles[i] = CreateSuspendedThread(RecordingBody, i);
    Released.store(1);
    for (int i = 0; i < Workers; ++i) BindThreadToProcessor(handles[i], i);
    EXPECT_EQ(Started.load(), 0) << "a body ran before its thread was resumed";
    for (int i = 0; i < Workers; ++i) ResumeCreatedThread(handles[i]);
    WaitForThreads(handles, Workers);

    // Every body has run once, after the release, when the wait returns:
    // those not created on this thread while every created worker ran, the
    // others on threads of their own, which have all ended.
    for (int i = 0; i < Workers; ++i) {
      SCOPED_TRACE(i);
      const bool created = !(c.failing >> i & 1u);
      EXPECT_EQ(Observed[i].runs.load(), 1);
      EXPECT_EQ(Observed[i].releaseSeen, 1);
      if (created) {
        EXPECT_NE(Observed[i].threadId, GetCurrentThreadId());
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(reinterpret_cast<HANDLE>(handles[i].value), &code));
        EXPECT_NE(code, static_cast<DWORD>(STILL_ACTIVE));
      } else {
        EXPECT_EQ(Observed[i].threadId, GetCurrentThreadId());
        EXPECT_EQ(Observed[i].alongside, CreatedCount) << "created workers not running beside the caller";
      }
    }
    for (int i = 0; i < Workers; ++i) CloseThread(handles[i]);
  }
  FailingArguments.store(0);
}

uint32_t Frame[FrameHeight * FrameWidth];
constexpr uint32_t Untouched = 0xA5A5A5A5;

TEST(SceneRunWithThreadsNotCreated, RendersEveryRowAndCountsEveryIteration) {
  // Scene 7 is the cheapest; its reference counts are computed once.
  constexpr int Scene = 7;
  const std::vector<uint32_t>& counts =
      reference::SceneCounts(Scene, reference::RealParts::ProductRule);
  uint32_t sceneSum = 0;
  for (uint32_t n : counts) sceneSum += n;
  BuildColourTable();

  for (const FailureCase& c : FailureCases) {
    SCOPED_TRACE(c.what);
    for (uint32_t& pixel : Frame) pixel = Untouched;
    ProgramRun.FrameTarget = FrameTargetView{reinterpret_cast<uint8_t*>(Frame), FrameWidth * 4};
    ProgramRun.SceneIndex = Scene;
    ProgramRun.PassTotal.store(0);
    FailingArguments.store(c.failing);
    RunScene(RowWorker<PairWorkerBinding>);
    FailingArguments.store(0);

    EXPECT_EQ(ProgramRun.PassTotal.load(), sceneSum);
    EXPECT_EQ(ProgramRun.RowCounter.load(), 615);
    int wrongRows = 0;
    for (int r = 0; r < FrameHeight; ++r) {
      const uint32_t* row = Frame + r * FrameWidth;
      bool same = true;
      for (int x = 0; x < FrameWidth; ++x) {
        const bool image = x >= MarginPixels && x < MarginPixels + ImageSize;
        same = same && row[x] == (image ? ColourTable[counts[r * ImageSize + x - MarginPixels]] : Untouched);
      }
      if (!same && ++wrongRows <= 5) ADD_FAILURE() << "row " << r << " is not the scene's";
    }
    EXPECT_EQ(wrongRows, 0);
  }
}

}  // namespace
}  // namespace orv
