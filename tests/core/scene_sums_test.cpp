// The eight scenes through the whole scene run, in the order a pass renders
// them, against the sums they are known by.
#include <gtest/gtest.h>

#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "kernels/pair_kernel.h"
#include "tests/support/scene_sums.h"

namespace orv {
namespace {

uint32_t Frame[FrameHeight * FrameWidth];

TEST(SceneRun, SceneSums) {
  ProgramRun.FrameTarget = FrameTargetView{reinterpret_cast<uint8_t*>(Frame), FrameWidth * 4};
  BuildColourTable();
  for (int scene = SceneCount - 1; scene >= 0; --scene) {
    ProgramRun.SceneIndex = scene;
    ProgramRun.PassTotal.store(0);
    RunScene(RowWorker<PairWorkerBinding>);
    EXPECT_EQ(ProgramRun.PassTotal.load(), scene_sums::ProductRule[scene]) << scene;
    EXPECT_EQ(ProgramRun.RowCounter.load(), 615) << scene;
  }
}

}  // namespace
}  // namespace orv
