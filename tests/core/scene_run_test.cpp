// Scenes rendered as the benchmark renders them: 16 row workers with the
// pair kernel, claiming rows from RowCounter, writing through FrameTarget.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "kernels/pair_kernel.h"
#include "tests/support/frame_check.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"

namespace orv {
namespace {

constexpr uint32_t Untouched = 0xA5A5A5A5;
constexpr int32_t FramePitchLimit = 4096;  // widest pitch of the cases below

// A frame with room for the widest pitch; FrameTarget is pointed into it.
uint32_t Frame[FrameHeight * FramePitchLimit / 4];

// Points FrameTarget at Frame with the given pitch; a negative pitch stacks
// the rows upwards from the frame's last row, as a bottom-up surface does.
uint8_t* AimFrame(int32_t pitch) {
  std::fill(std::begin(Frame), std::end(Frame), Untouched);
  uint8_t* memory = reinterpret_cast<uint8_t*>(Frame);
  uint8_t* base = pitch >= 0 ? memory : memory + (FrameHeight - 1) * static_cast<intptr_t>(-pitch);
  ProgramRun.FrameTarget = FrameTargetView{base, pitch};
  return base;
}

TEST(SceneRun, FrameHoldsEveryPixelsColourAndNothingElse) {
  struct Case {
    int scene;
    int32_t pitch;
    const char* why;
  };
  // Scenes 6 and 7 are the cheapest; the pitch cases keep the run short under
  // the thread sanitizer too.
  const Case cases[] = {
      {7, 3200, "the screen's own pitch"},
      {6, 4096, "a pitch wider than the 800 pixels of a row"},
      {7, -3200, "rows placed upwards by a negative pitch"},
  };
  BuildColourTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const uint8_t* base = AimFrame(c.pitch);
    ProgramRun.SceneIndex = c.scene;
    ProgramRun.PassTotal.store(0);
    RunScene(RowWorker<PairWorkerBinding>);

    EXPECT_EQ(ProgramRun.RowCounter.load(), 615);
    EXPECT_EQ(ProgramRun.PassTotal.load(), scene_sums::ProductRule[c.scene]);
    // Every pixel of the pitch: the margins, and what lies beyond the 800
    // pixels of a row, stay untouched.
    const frame_check::Result frame = frame_check::Compare(
        frame_check::InMemory(base, c.pitch),
        {c.scene, reference::RealParts::ProductRule, std::abs(c.pitch) / 4, Untouched}, 5);
    EXPECT_TRUE(frame.Same()) << frame_check::WrongSumText(frame);
  }
}

// Counts how often each row is rendered, recognising the row by its cy.
std::atomic<int> RowRenders[ImageSize];
double RowImaginaryParts[ImageSize];

struct CountingBinding {
  using Constants = PairWorkerBinding::Constants;
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    PairWorkerBinding::Prepare(constants, x0, pixelStep);
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    const double* found = std::find(std::begin(RowImaginaryParts), std::end(RowImaginaryParts), cy);
    if (found != std::end(RowImaginaryParts)) RowRenders[found - RowImaginaryParts].fetch_add(1);
    PairWorkerBinding::Row(constants, cy, rowBuffer);
  }
};

TEST(SceneRun, EveryRowIsRenderedExactlyOnce) {
  AimFrame(3200);
  BuildColourTable();
  for (int scene : {7, 2}) {
    SCOPED_TRACE(scene);
    for (int r = 0; r < ImageSize; ++r) {
      RowImaginaryParts[r] = reference::RowImaginary(scene, r);
      RowRenders[r].store(0);
    }
    ProgramRun.SceneIndex = scene;
    ProgramRun.PassTotal.store(0);
    RunScene(RowWorker<CountingBinding>);
    for (int r = 0; r < ImageSize; ++r) EXPECT_EQ(RowRenders[r].load(), 1) << "row " << r;
    EXPECT_EQ(ProgramRun.RowCounter.load(), 615);
    EXPECT_EQ(ProgramRun.PassTotal.load(), scene_sums::ProductRule[scene]);
  }
}

// Holds both workers at the end of their row until both have got there, so
// that they go on to add their sums to PassTotal at the same moment. A
// spinning gate rather than std::barrier: in the 32-bit Windows build
// libstdc++ has no futex to wait on, and a std::barrier here leaves both
// workers asleep under Wine.
constexpr int GatedWorkers = 2;
std::atomic<int> RowEndArrivals{0};  // set to 0 before each round's workers exist

struct GatedBinding {
  using Constants = PairWorkerBinding::Constants;
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    PairWorkerBinding::Prepare(constants, x0, pixelStep);
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    PairWorkerBinding::Row(constants, cy, rowBuffer);
    RowEndArrivals.fetch_add(1);
    while (RowEndArrivals.load() < GatedWorkers) std::this_thread::yield();
  }
};

TEST(SceneRun, WorkersEndingTogetherBothReachPassTotal) {
  // Scene 7, rows 0 and 1 lie wholly outside |c| = 2: 600 ones each, so each
  // worker adds 600. With RowCounter past the last row, each worker renders
  // its own row only and ends.
  AimFrame(3200);
  BuildColourTable();
  ProgramRun.SceneIndex = 7;
  for (int round = 0; round < 2000; ++round) {
    ProgramRun.PassTotal.store(0);
    RowEndArrivals.store(0);
    ProgramRun.RowCounter.store(ImageSize);
    std::thread first(RowWorker<GatedBinding>, 0);
    std::thread second(RowWorker<GatedBinding>, 1);
    first.join();
    second.join();
    ASSERT_EQ(ProgramRun.PassTotal.load(), 1200u) << "round " << round;
    ASSERT_EQ(ProgramRun.RowCounter.load(), ImageSize + 2);
  }
  // Both rows are 600 pixels of the colour of count 1.
  for (int r = 0; r < 2; ++r) {
    const uint32_t* row = Frame + r * FrameWidth;
    for (int c = 0; c < ImageSize; ++c) ASSERT_EQ(row[MarginPixels + c], 0xD0D078u) << r << " " << c;
  }
}

}  // namespace
}  // namespace orv
