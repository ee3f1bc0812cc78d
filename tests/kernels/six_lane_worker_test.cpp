// A scene rendered by sixteen workers of orvmark-sse2, RowWorker bound to the
// six-lane kernel, into a frame held in memory: the pass total, the rows
// handed out and every pixel's colour. Short enough for the sanitizer builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "kernels/six_lane_kernel.h"
#include "tests/support/frame_check.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"

namespace orv {
namespace {

void SixLaneWorker(int32_t worker) { RowWorker<SixLaneWorkerBinding>(worker); }

TEST(SixLaneWorker, RendersSceneSixIntoTheFrame) {
  constexpr int scene = 6;
  constexpr int pitchPixels = FrameWidth + 24;  // rows placed by the pitch, not by 800 pixels
  constexpr uint32_t Untouched = 0xFF123456u;
  std::vector<uint32_t> frame(static_cast<size_t>(pitchPixels) * FrameHeight, Untouched);

  BuildColourTable();
  ProgramRun.FrameTarget = {reinterpret_cast<uint8_t*>(frame.data()), pitchPixels * 4};
  ProgramRun.SceneIndex = scene;
  ProgramRun.PassTotal.store(0);
  RunScene(SixLaneWorker);

  EXPECT_EQ(ProgramRun.PassTotal.load(), scene_sums::FirstSixByAdditions[scene]);
  EXPECT_EQ(ProgramRun.RowCounter.load(), 615);
  const frame_check::Result result = frame_check::Compare(
      frame_check::InMemory(reinterpret_cast<const uint8_t*>(frame.data()), pitchPixels * 4),
      {scene, reference::RealParts::FirstSixByAdditions, pitchPixels, Untouched});
  EXPECT_TRUE(result.Same()) << frame_check::WrongSumText(result);
}

}  // namespace
}  // namespace orv
