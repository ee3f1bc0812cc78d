// The eight scenes through the whole scene run, in the order a pass renders
// them, against the sums they are known by.
#include <gtest/gtest.h>

#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "kernels/pair_kernel.h"

namespace orv {
namespace {

uint32_t Frame[FrameHeight * FrameWidth];

TEST(SceneRun, SceneSums) {
  const uint32_t sums[SceneCount] = {144531206, 131066328, 46590910, 84948708,
                                     471153019, 47006478,  8002243,  65625133};
  ProgramRun.FrameTarget = FrameTargetView{reinterpret_cast<uint8_t*>(Frame), FrameWidth * 4};
  BuildColourTable();
  for (int scene = SceneCount - 1; scene >= 0; --scene) {
    ProgramRun.SceneIndex = scene;
    ProgramRun.PassTotal.store(0);
    RunScene(RowWorker<PairWorkerBinding>);
    EXPECT_EQ(ProgramRun.PassTotal.load(), sums[scene]) << scene;
    EXPECT_EQ(ProgramRun.RowCounter.load(), 615) << scene;
  }
}

}  // namespace
}  // namespace orv
