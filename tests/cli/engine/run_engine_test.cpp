// The run engine on persistent workers against the reference: every row
// rendered once into the engine's frame, the scene sums and the pass's
// order, the rows recorded by worker, a planted fault seen in exactly its
// row, and the stop flag read between scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "cli/engine/persistent_workers.h"
#include "cli/host/processor_budget.h"
#include "cli/engine/run_engine.h"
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

// The engine's frame against the scene's reference colours, margins black.
frame_check::Result CompareFrame(const RunEngine& engine, int scene, reference::RealParts rule) {
  return frame_check::Compare(
      frame_check::InMemory(reinterpret_cast<const uint8_t*>(engine.Frame().data()), FrameWidth * 4),
      {scene, rule, FrameWidth, 0u});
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

TEST(RunEngine, StopFlagEndsThePassBetweenScenes) {
  EngineSetup setup;
  setup.kernel = Engine.id;
  setup.threads = 2;
  RunEngine engine(setup);
  std::atomic<bool> stop{false};
  std::vector<int> order;
  const int rendered = engine.RunPass(
      0,
      [&](const SceneOutcome& s) {
        order.push_back(s.scene);
        if (s.scene == 6) stop.store(true);
      },
      &stop);
  EXPECT_EQ(rendered, 2);
  EXPECT_EQ(order, (std::vector<int>{7, 6}));
  // Stopped before the pass: nothing rendered.
  EXPECT_EQ(engine.RunPass(1, nullptr, &stop), 0);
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

}  // namespace
}  // namespace orv::cli
