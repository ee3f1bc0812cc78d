// A whole benchmark run of each kernel, headless: the same display, colour,
// lock and timed schedule calls as the programs make, with no X display, so
// that the frame is the static one in memory. GrandTotal and the final frame
// are held against the figures and the independent reference.
#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>

#include <cstdint>

#include "core/benchmark_run.h"
#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "display/fullscreen_surface.h"
#include "tests/frame_check.h"
#include "tests/reference.h"
#include "tests/scene_sums.h"
#include "tests/whole_run_kernels.h"

namespace orv {
namespace {

constexpr uint32_t Unrendered = 0xDEADBEEFu;  // never a colour: its top byte is not 0

uint32_t* FrameRow(int r) {
  return reinterpret_cast<uint32_t*>(ProgramRun.FrameTarget.base + static_cast<intptr_t>(r) * ProgramRun.FrameTarget.pitch);
}

// Marks every image pixel, so that a row no worker wrote is seen.
void MarkImageUnrendered() {
  for (int r = 0; r < FrameHeight; ++r) {
    for (int c = 0; c < ImageSize; ++c) FrameRow(r)[MarginPixels + c] = Unrendered;
  }
}

// Every row of the image holds the colours of the scene's reference counts,
// and the margins of the 800 pixels of a row are black.
frame_check::Result CompareWithScene(int scene, reference::RealParts rule) {
  return frame_check::Compare(frame_check::InMemory(ProgramRun.FrameTarget.base, ProgramRun.FrameTarget.pitch),
                              {scene, rule, FrameWidth, 0});
}

class Display : public ::testing::Environment {
 public:
  void SetUp() override {
    // No display: the run writes the static frame.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    OpenDisplay();
    BuildColourTable();
    ProgramRun.FrameTarget = LockFrame();
  }
  void TearDown() override {
    UnlockFrame();
    CloseDisplay();
  }
};
const auto* const HeadlessDisplay = ::testing::AddGlobalTestEnvironment(new Display);

template <class Kernel>
class WholeRun : public ::testing::Test {};
TYPED_TEST_SUITE(WholeRun, WholeRunKernels);

TYPED_TEST(WholeRun, TotalAndFinalFrame) {
  using Kernel = TypeParam;
  ASSERT_EQ(ProgramRun.FrameTarget.pitch, FrameWidth * 4);
  MarkImageUnrendered();
  ProgramRun.PassTotal = 0;
  const ScheduleResult measured = TimedSchedule(&RowWorker<typename Kernel::Binding>);
  EXPECT_EQ(measured.GrandTotal, Kernel::GrandTotal);
  EXPECT_EQ(ProgramRun.SceneIndex, -1);
  EXPECT_EQ(ProgramRun.PassTotal.load(), 0u);
  // The last scene of every pass is scene 0.
  const frame_check::Result frame = CompareWithScene(0, Kernel::Rule);
  EXPECT_EQ(frame.differingRows, 0) << frame_check::Describe(frame);
}

// Sixteen workers confined to one processor: the bindings to every other
// processor fail, and still every row is rendered by someone.
TYPED_TEST(WholeRun, SixteenWorkersOnOneProcessor) {
  using Kernel = TypeParam;
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);

  for (int scene : {6, 1}) {  // the lightest scene, and one the kernels differ in
    SCOPED_TRACE(scene);
    MarkImageUnrendered();
    ProgramRun.PassTotal = 0;
    ProgramRun.SceneIndex = scene;
    RunScene(&RowWorker<typename Kernel::Binding>);
    EXPECT_EQ(ProgramRun.PassTotal.load(), scene_sums::Sums(Kernel::Rule)[scene]);
    const frame_check::Result frame = CompareWithScene(scene, Kernel::Rule);
    EXPECT_EQ(frame.differingRows, 0) << frame_check::Describe(frame);
  }
  ProgramRun.PassTotal = 0;
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
}  // namespace orv
