// The six-lane kernel against the independent reference (tests/support/reference.h)
// and against the figures it is known by: the scene sums, the pixels of columns
// 4 and 5 whose real parts come from additions, and the rows that drive its
// loop turn, finishing step, end of row and tails through their corners.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/scenes.h"
#include "kernels/six_lane_kernel.h"
#include "tests/kernels/kernel_cases.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"

namespace orv {
namespace {

using reference::RealParts;

using kernel_cases::GuardedRow;

// Runs the kernel on one row, the buffer filled with `fill` as the worker
// fills it (2400) unless a test asks otherwise.
GuardedRow RunRow(double x0, double step, double cy, uint32_t fill = IterationLimit) {
  SixLaneConstants constants;
  PrepareSixLaneConstants(constants, x0, step);
  GuardedRow row(fill);
  SixLaneKernel(constants, cy, row.entries());
  return row;
}

GuardedRow RunSceneRow(int scene, int r) {
  const Scene& s = SceneTable[scene];
  const double step = PixelStep(s);
  return RunRow(s.x0, step, PixelCoordinate(step, r, s.y0));
}

TEST(SixLaneKernel, EveryPixelOfEverySceneMatchesTheReferenceAndTheSumsAreTheDefinedOnes) {
  uint32_t pass = 0;
  for (int scene = 0; scene < SceneCount; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const std::vector<uint32_t>& expected = reference::SceneCounts(scene, RealParts::FirstSixByAdditions);
    uint32_t sum = 0;
    int mismatches = 0;
    for (int r = 0; r < ImageSize; ++r) {
      const GuardedRow row = RunSceneRow(scene, r);
      ASSERT_TRUE(row.guardsIntact()) << "row " << r;
      for (int c = 0; c < ImageSize; ++c) {
        sum += row[c];
        if (row[c] != expected[r * ImageSize + c] && ++mismatches <= 10) {
          ADD_FAILURE() << "row " << r << " column " << c << ": " << row[c] << ", reference "
                        << expected[r * ImageSize + c];
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    // Scenes 1 and 2 differ from the product rule's sums.
    EXPECT_EQ(sum, scene_sums::FirstSixByAdditions[scene]);
    pass += sum;
  }
  EXPECT_EQ(pass, scene_sums::FirstSixByAdditionsPassTotal);
}

TEST(SixLaneKernel, ColumnsFourAndFiveTakeTheirRealPartsFromAdditions) {
  struct Case {
    int scene, row, column;
    uint32_t count;         // with the real part formed by additions
    uint32_t productCount;  // with PixelStep * column + x0
  };
  const Case cases[] = {
      {1, 199, 4, 785, 798}, {1, 201, 5, 543, 542}, {1, 203, 4, 554, 553}, {1, 208, 5, 592, 593},
      {2, 49, 4, 691, 685},  {2, 216, 5, 592, 588}, {2, 264, 4, 466, 465}, {2, 282, 5, 397, 423},
      {2, 301, 4, 688, 745}, {2, 305, 5, 344, 345},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("scene " + std::to_string(k.scene) + " row " + std::to_string(k.row) + " column " +
                 std::to_string(k.column));
    EXPECT_EQ(RunSceneRow(k.scene, k.row)[k.column], k.count);
    const double cy = reference::RowImaginary(k.scene, k.row);
    EXPECT_EQ(reference::EscapeCount(reference::ColumnReal(k.scene, k.column, RealParts::ProductRule), cy),
              k.productCount);
    EXPECT_EQ(
        reference::EscapeCount(reference::ColumnReal(k.scene, k.column, RealParts::FirstSixByAdditions), cy),
        k.count);
  }
}

TEST(SixLaneKernel, PixelsThatDriveTheFinishingStepAndTheLimit) {
  for (const kernel_cases::NamedPixel& k : kernel_cases::NamedPixels) {
    SCOPED_TRACE(std::string(k.what) + ": scene " + std::to_string(k.scene) + " row " +
                 std::to_string(k.row) + " column " + std::to_string(k.column));
    EXPECT_EQ(RunSceneRow(k.scene, k.row)[k.column], k.count);
  }
}

TEST(SixLaneKernel, RowsOfOnePoint) {
  for (const kernel_cases::OnePointRow& k : kernel_cases::OnePointRows) {
    SCOPED_TRACE(k.why);
    const GuardedRow row = RunRow(k.x0, k.step, k.cy);
    EXPECT_TRUE(row.guardsIntact());
    for (int c = 0; c < ImageSize; ++c) ASSERT_EQ(row[c], k.count) << "column " << c;
  }
}

TEST(SixLaneKernel, SceneSevenRowZeroIsAllOnes) {
  // |c|^2 > 4 everywhere: each pixel is found at its first test and looked
  // back from 2 to 1. All six lanes finish every turn, the main loop ends in
  // its 100th turn with A, and columns 596..599 of B and C finish in the tail.
  const GuardedRow row = RunSceneRow(7, 0);
  EXPECT_TRUE(row.guardsIntact());
  for (int c = 0; c < ImageSize; ++c) EXPECT_EQ(row[c], 1u) << "column " << c;
}

TEST(SixLaneKernel, RowWhollyInsideIsLeftAsFilled) {
  // x0 = -0.5, PixelStep 1e-9, cy = 0: every pixel stays inside; all six lanes
  // run out together every 1200th turn, and the four lanes of B and C make
  // one tail iteration each. Nothing is written: a marker fill survives.
  const GuardedRow filled = RunRow(-0.5, 1e-9, 0.0);
  EXPECT_TRUE(filled.guardsIntact());
  for (int c = 0; c < ImageSize; ++c) ASSERT_EQ(filled[c], IterationLimit) << "column " << c;

  constexpr uint32_t Marker = 0x5EEDu;
  const GuardedRow marked = RunRow(-0.5, 1e-9, 0.0, Marker);
  EXPECT_TRUE(marked.guardsIntact());
  for (int c = 0; c < ImageSize; ++c) ASSERT_EQ(marked[c], Marker) << "column " << c;
}

// The two-lane constants are read by aligned vector loads.
static_assert(alignof(SixLaneConstants) % 16 == 0);
static_assert(offsetof(SixLaneConstants, bailout) % 16 == 0);
static_assert(offsetof(SixLaneConstants, doubling) % 16 == 0);
static_assert(offsetof(SixLaneConstants, laneOffsets) % 16 == 0);
static_assert(offsetof(SixLaneConstants, pairStride) % 16 == 0);

TEST(SixLaneKernel, WorkerConstantsArePairsOnSixteenByteBoundaries) {
  SixLaneConstants constants;
  PrepareSixLaneConstants(constants, -0.75, 0.25);
  struct Pair {
    const char* what;
    const double* pair;
    double low, high;
  };
  const Pair pairs[] = {
      {"bailout", constants.bailout, 4.0, 4.0},
      {"doubling", constants.doubling, 2.0, 2.0},
      {"lane offsets", constants.laneOffsets, 0.0, 0.25},
      {"pair stride", constants.pairStride, 0.5, 0.5},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(p.pair[0], p.low);
    EXPECT_EQ(p.pair[1], p.high);
  }
  EXPECT_EQ(constants.allOnes, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace orv
