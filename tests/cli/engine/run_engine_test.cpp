// The run engine on persistent workers against the reference: every row
// rendered once into the engine's frame, the scene sums and the pass's
// order, the rows recorded by worker, a planted fault seen in exactly its
// row, the stop flag and a deadline read between scenes, and the scenes of
// many passes in one job each into its own frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "cli/engine/persistent_workers.h"
#include "cli/host/processor_budget.h"
#include "cli/engine/run_engine.h"
#include "cli/engine/validation.h"
#include "core/instruction_sets.h"
#include "core/scenes.h"
#include "tests/support/frame_check.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"

namespace orv::cli {
namespace {

constexpr int CheapScene = 6;  // about 22 iterations a pixel
constexpr uint32_t CheapSceneSum = scene_sums::ProductRule[CheapScene];  // the same by either rule

// The kernel the engine's own cases run with: on x86-64 the six-lane kernel,
// whose first six real parts come from additions; elsewhere the portable
// kernel, by the product rule, which every processor runs.
struct EngineKernel {
  KernelId id;
  reference::RealParts rule;
  uint32_t passTotal;
  int runEverywhere;  // kernels every processor of the architecture runs
};
#if defined(__x86_64__)
constexpr EngineKernel Engine = {KernelId::SixLane, reference::RealParts::FirstSixByAdditions,
                                 scene_sums::FirstSixByAdditionsPassTotal, 2};  // pair and six-lane
#else
constexpr EngineKernel Engine = {KernelId::Portable, reference::RealParts::ProductRule,
                                 scene_sums::ProductRulePassTotal, 1};  // portable
#endif

// The reference's sum of one row of a scene.
uint32_t ReferenceRowSum(int scene, int row, reference::RealParts rule) {
  const std::vector<uint32_t>& counts = reference::SceneCounts(scene, rule);
  uint32_t sum = 0;
  for (int c = 0; c < ImageSize; ++c) sum += counts[static_cast<size_t>(row) * ImageSize + c];
  return sum;
}

// The engine's frame of a scene against the scene's reference colours, margins black.
frame_check::Result CompareFrame(const RunEngine& engine, int scene, reference::RealParts rule) {
  return frame_check::Compare(
      frame_check::InMemory(reinterpret_cast<const uint8_t*>(engine.Frame(scene).data()), FrameWidth * 4),
      {scene, rule, FrameWidth, 0u});
}

// Each worker's share of the job's span is its time starting, busy and
// waiting, none of them negative.
void ExpectWholeSpans(const WorkerTimes& t, int threads, int64_t jobNanoseconds) {
  EXPECT_EQ(t.span, threads * jobNanoseconds);
  EXPECT_EQ(t.starting + t.busy + t.waiting, t.span);
  EXPECT_GE(t.starting, 0);
  EXPECT_GT(t.busy, 0);
  EXPECT_GE(t.waiting, 0);
}

TEST(PersistentWorkers, EveryWorkerRunsEveryJobOnceBoundInTurn) {
  const std::vector<int> processors = AffinityProcessors();
  ASSERT_FALSE(processors.empty());
  constexpr int Workers = 5;
  constexpr int Jobs = 100;
  std::vector<std::atomic<int>> runs(Workers);
  int jobIndex = 0;
  std::vector<int> seenJob(Workers, -1);
  bool ordered = true;
  PersistentWorkers workers(Workers, processors, [&](int32_t w) {
    // jobIndex is written by the caller between jobs only.
    if (seenJob[w] != jobIndex - 1) ordered = false;
    seenJob[w] = jobIndex;
    runs[w].fetch_add(1);
  });
  for (jobIndex = 0; jobIndex < Jobs; ++jobIndex) workers.RunJob();
  for (int w = 0; w < Workers; ++w) {
    EXPECT_EQ(runs[w].load(), Jobs) << "worker " << w;
    EXPECT_EQ(workers.BoundProcessor(w), processors[w % processors.size()]) << "worker " << w;
  }
  EXPECT_TRUE(ordered) << "a worker saw a job twice or missed one";
}

TEST(RunEngine, SceneIntoItsFrameWithEveryRowRecordedOnce) {
  InitInstructionSets();
  int ran = 0;
  for (const KernelId kernel : AllKernels) {
    // Only the six-lane kernel forms its first six real parts by additions.
    const auto rule = kernel == KernelId::SixLane ? reference::RealParts::FirstSixByAdditions
                                                  : reference::RealParts::ProductRule;
    SCOPED_TRACE(FactsOf(kernel).name);
    if (!KernelRuns(kernel, ProcessorInstructionSets) || BodiesOf(kernel) == nullptr) continue;
    ++ran;
    EngineSetup setup;
    setup.kernel = kernel;
    setup.threads = 3;
    setup.recordRows = true;
    RunEngine engine(setup);
    EXPECT_EQ(engine.RunScene(0, CheapScene), CheapSceneSum);
    const frame_check::Result frame = CompareFrame(engine, CheapScene, rule);
    EXPECT_TRUE(frame.Same()) << frame_check::WrongSumText(frame);
    const SceneOutcome outcome = engine.LastScene();
    ASSERT_EQ(outcome.rows.size(), static_cast<size_t>(ImageSize));
    std::vector<int> rowsByWorker(3, 0);
    for (int r = 0; r < ImageSize; ++r) {
      ASSERT_GE(outcome.rows[r].worker, 0);
      ASSERT_LT(outcome.rows[r].worker, 3);
      ++rowsByWorker[outcome.rows[r].worker];
      EXPECT_EQ(outcome.rows[r].sum, ReferenceRowSum(CheapScene, r, rule)) << "row " << r;
    }
    // Rows 0, 1 and 2 go to workers 0, 1 and 2 by their index.
    for (int w = 0; w < 3; ++w) {
      EXPECT_EQ(outcome.rows[w].worker, w);
      EXPECT_GT(rowsByWorker[w], 0);
    }
  }
  EXPECT_GE(ran, Engine.runEverywhere) << "kernels every processor of this architecture runs";
}

TEST(RunEngine, RefusesAKernelThisProcessorCannotRun) {
  InitInstructionSets();
  bool lacking = false;
  for (const KernelId kernel : AllKernels) {
    if (KernelRuns(kernel, ProcessorInstructionSets)) continue;
    lacking = true;
    SCOPED_TRACE(FactsOf(kernel).name);
    EngineSetup setup;
    setup.kernel = kernel;
    setup.threads = 2;
    EXPECT_THROW(RunEngine engine(setup), std::invalid_argument);
  }
  if (!lacking) GTEST_SKIP() << "this processor runs every kernel";
}

TEST(RunEngine, PassRendersScenesSevenToZeroWithTheirSums) {
  EngineSetup setup;
  setup.kernel = Engine.id;
  setup.threads = 3;
  RunEngine engine(setup);
  std::vector<int> order;
  uint32_t passTotal = 0;
  const int rendered = engine.RunPass(4, [&](const SceneOutcome& s) {
    EXPECT_EQ(s.pass, 4);
    EXPECT_TRUE(s.rows.empty());
    order.push_back(s.scene);
    passTotal += s.sum;
  });
  EXPECT_EQ(rendered, SceneCount);
  EXPECT_EQ(order, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(passTotal, Engine.passTotal);
  // The frame shows scene 0, the last of the pass.
  const frame_check::Result frame = CompareFrame(engine, 0, Engine.rule);
  EXPECT_TRUE(frame.Same()) << frame_check::WrongSumText(frame);
}

TEST(RunEngine, StopFlagAndDeadlineEndThePassBetweenScenes) {
  EngineSetup setup;
  setup.kernel = Engine.id;
  setup.threads = 1;
  RunEngine engine(setup);
  const auto told = [](std::vector<int>& order) {
    return [&order](const SceneOutcome& s) {
      order.push_back(s.scene);
      EXPECT_EQ(s.sum, ExpectedSceneSum(Engine.id, s.scene)) << "scene " << s.scene;
    };
  };
  // Stopped, or past the deadline, before the pass: nothing rendered.
  std::atomic<bool> stop{true};
  std::vector<int> order;
  EXPECT_EQ(engine.RunPass(0, told(order), &stop), 0);
  EXPECT_EQ(engine.RunPass(0, told(order), nullptr, std::chrono::steady_clock::now()), 0);
  EXPECT_TRUE(order.empty());

  // A deadline inside the pass (one worker takes most of a second for it):
  // the scenes rendered before it, whole and in order, and no other.
  const int rendered =
      engine.RunPass(1, told(order), nullptr, std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
  EXPECT_LT(rendered, SceneCount);
  EXPECT_EQ(order.size(), static_cast<size_t>(rendered));
  for (int i = 0; i < rendered; ++i) EXPECT_EQ(order[i], SceneCount - 1 - i);

  // The next pass, neither stopped nor timed, is whole.
  order.clear();
  stop.store(false);
  EXPECT_EQ(engine.RunPass(2, told(order), &stop), SceneCount);
  EXPECT_EQ(order, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(RunEngine, PlantedFaultMovesOneCountOfItsRowInItsPassOnly) {
  const auto rule = Engine.rule;
  EngineSetup setup;
  setup.kernel = Engine.id;
  setup.threads = 2;
  setup.fault = RowFault{2, CheapScene, 300, 7};
  RunEngine engine(setup);
  const uint32_t count = reference::SceneCounts(CheapScene, rule)[300 * ImageSize + 7];
  const uint32_t moved = count == IterationLimit ? count - 1 : count + 1;

  // Another pass of the same scene is not touched.
  EXPECT_EQ(engine.RunScene(1, CheapScene), CheapSceneSum);
  EXPECT_EQ(engine.RunScene(2, CheapScene), CheapSceneSum - count + moved);
  const SceneOutcome outcome = engine.LastScene();
  ASSERT_EQ(outcome.rows.size(), static_cast<size_t>(ImageSize));
  for (int r = 0; r < ImageSize; ++r) {
    const uint32_t want = ReferenceRowSum(CheapScene, r, rule) + (r == 300 ? moved - count : 0u);
    EXPECT_EQ(outcome.rows[r].sum, want) << "row " << r;
  }
  EXPECT_EQ(engine.Frame()[300 * FrameWidth + MarginPixels + 7], ColourTable[moved]);
}

TEST(RunEngine, MoreWorkersThanRowsOrProcessors) {
  const std::vector<int> processors = AffinityProcessors();
  EngineSetup setup;
  setup.kernel = Engine.id;
  setup.threads = ImageSize + 40;  // workers 600 and up find no row
  setup.processors = processors;
  RunEngine engine(setup);
  EXPECT_EQ(engine.RunScene(0, CheapScene), CheapSceneSum);
  EXPECT_EQ(engine.DistinctProcessors(), static_cast<int>(std::min<size_t>(processors.size(), ImageSize + 40)));
}

TEST(RunEngine, PassesOfOneJobEachSceneExactIntoItsOwnFrameWithTheFaultInItsPassOnly) {
  const auto rule = Engine.rule;
  EngineSetup setup;
  setup.kernel = Engine.id;
  setup.threads = 4;
  setup.recordRows = true;
  // In the last pass: the scenes around it, in this pass and the other, run
  // at the same time on other workers and stay exact.
  setup.fault = RowFault{1, 5, 123, 45};
  RunEngine engine(setup);
  constexpr int Passes = 2;
  ASSERT_EQ(engine.RunPasses(0, Passes), Passes * SceneCount);
  const uint32_t count = reference::SceneCounts(5, rule)[123 * ImageSize + 45];
  const uint32_t moved = count == IterationLimit ? count - 1 : count + 1;
  for (int i = 0; i < Passes * SceneCount; ++i) {
    const SceneOutcome s = engine.Outcome(i);
    SCOPED_TRACE("job scene " + std::to_string(i));
    EXPECT_EQ(s.pass, i / SceneCount);
    EXPECT_EQ(s.scene, SceneCount - 1 - i % SceneCount);
    const bool planted = s.pass == 1 && s.scene == 5;
    EXPECT_EQ(s.sum, ExpectedSceneSum(Engine.id, s.scene) + (planted ? moved - count : 0u));
    ASSERT_EQ(s.rows.size(), static_cast<size_t>(ImageSize));
    for (int r = 0; r < ImageSize; r += 37) {
      EXPECT_EQ(s.rows[r].sum, ReferenceRowSum(s.scene, r, rule) + (planted && r == 123 ? moved - count : 0u));
      EXPECT_GE(s.rows[r].worker, 0);
      EXPECT_LT(s.rows[r].worker, 4);
    }
  }
  // Every scene's frame whole, each as its last pass left it: the planted
  // count's pixel with the wrong count's colour, every other one right.
  for (int scene = 0; scene < SceneCount; ++scene) {
    frame_check::Expectation want{scene, rule, FrameWidth, 0u};
    if (scene == 5) {
      want.skipLeft = MarginPixels + 45;
      want.skipRight = want.skipLeft + 1;
      want.skipTop = 123;
      want.skipBottom = 124;
    }
    const frame_check::Result frame = frame_check::Compare(
        frame_check::InMemory(reinterpret_cast<const uint8_t*>(engine.Frame(scene).data()), FrameWidth * 4), want);
    EXPECT_TRUE(frame.Same()) << "scene " << scene << ": " << frame_check::WrongSumText(frame);
  }
  EXPECT_EQ(engine.Frame(5)[123 * FrameWidth + MarginPixels + 45], ColourTable[moved]);
  ExpectWholeSpans(engine.LastJobTimes(), 4, engine.LastJobNanoseconds());
}

TEST(RunEngine, AThousandWorkersOnOneProcessorLoseNoPiece) {
  // Far more workers than processors: most of them are off their processor
  // at any time, some for the whole job, and each piece is still rendered
  // once; with more workers than a scene has rows, the first pieces by index
  // reach into the next scenes. All on one processor, the last this process
  // may use: a thousand runnable threads on each would hold up every other
  // test's threads for the length of the pass.
  const std::vector<int> processors = AffinityProcessors();
  ASSERT_FALSE(processors.empty());
  EngineSetup setup;
  setup.kernel = Engine.id;
  setup.threads = 1024;
  setup.processors = {processors.back()};
  RunEngine engine(setup);
  ASSERT_EQ(engine.RunPasses(0, 1), SceneCount);
  uint32_t total = 0;
  for (int i = 0; i < SceneCount; ++i) {
    const SceneOutcome s = engine.Outcome(i);
    EXPECT_EQ(s.sum, ExpectedSceneSum(Engine.id, s.scene)) << "scene " << s.scene;
    total += s.sum;
  }
  EXPECT_EQ(total, Engine.passTotal);
  ExpectWholeSpans(engine.LastJobTimes(), engine.Threads(), engine.LastJobNanoseconds());
}

}  // namespace
}  // namespace orv::cli
