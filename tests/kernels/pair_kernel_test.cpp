// The pair kernel against the independent reference (tests/support/reference.h) and
// the figures the scenes are known by (tests/support/scene_sums.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/scenes.h"
#include "kernels/pair_kernel.h"
#include "tests/kernels/kernel_cases.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"

namespace orv {
namespace {

using reference::RealParts;

constexpr uint32_t Sentinel = 0xDEADBEEF;

void RunRow(int scene, int row, uint32_t* buffer, uint32_t fill = IterationLimit) {
  std::fill(buffer, buffer + ImageSize, fill);
  const Scene& view = SceneTable[scene];
  const double step = PixelStep(view);
  PairKernel(view.x0, step, PixelCoordinate(step, row, view.y0), buffer);
}

const std::vector<uint32_t>& Reference(int scene) {
  return reference::SceneCounts(scene, RealParts::ProductRule);
}

TEST(PairKernel, PixelsNamedByTheirCounts) {
  uint32_t buffer[ImageSize];
  for (const kernel_cases::NamedPixel& c : kernel_cases::NamedPixels) {
    RunRow(c.scene, c.row, buffer);
    EXPECT_EQ(buffer[c.column], c.count)
        << c.what << ": scene " << c.scene << " row " << c.row << " column " << c.column;
  }
}

TEST(PairKernel, SceneSevenRowZeroIsAllOnes) {
  // Every point lies outside |c| = 2: written 2, looked back to 1, including
  // column 599, which finishes in the tail of slot B after one iteration.
  uint32_t buffer[ImageSize];
  RunRow(7, 0, buffer);
  for (int column = 0; column < ImageSize; ++column) EXPECT_EQ(buffer[column], 1u) << column;
}

TEST(PairKernel, RowsOfOnePoint) {
  uint32_t buffer[ImageSize];
  for (const kernel_cases::OnePointRow& c : kernel_cases::OnePointRows) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(reference::EscapeCount(c.x0, c.cy), c.count);
    std::fill(buffer, buffer + ImageSize, IterationLimit);
    PairKernel(c.x0, c.step, c.cy, buffer);
    for (int column = 0; column < ImageSize; ++column) ASSERT_EQ(buffer[column], c.count) << column;
  }
}

// Where a row ends: which slot's pixel finishes alone in the tail, its column,
// and how many iterations it had performed when the tail began. Worked out
// from the reference counts by following the two slots turn by turn: a pixel
// with count n that starts in turn s finishes in turn s + ceil(n / 2) - 1,
// slot A's finish before B's within a turn, and a finishing slot's next
// column waits for the next turn.
using RowEnd = kernel_cases::PairRowEnd;

RowEnd FollowSlots(const uint32_t* counts) {
  int column[2] = {0, 1};
  int start[2] = {1, 1};
  int last = 1;
  for (;;) {
    const int finishA = start[0] + static_cast<int>((counts[column[0]] + 1) / 2) - 1;
    const int finishB = start[1] + static_cast<int>((counts[column[1]] + 1) / 2) - 1;
    const int slot = finishA <= finishB ? 0 : 1;
    const int turn = slot == 0 ? finishA : finishB;
    if (++last == ImageSize) {
      const int other = 1 - slot;
      // B has performed the first iteration of A's finishing turn; A stands
      // at the end of B's finishing turn, or has not begun.
      const int done = other == 1 ? 2 * (turn - start[1]) + 1 : 2 * (turn - start[0] + 1);
      return {other == 0 ? 'A' : 'B', column[other], done};
    }
    column[slot] = last;
    start[slot] = turn + 1;
  }
}

TEST(PairKernel, RowEndsFollowTheSlots) {
  // Figures the rows are known by, which the slot-following above must give.
  for (const kernel_cases::RowEndRow& c : kernel_cases::RowEndRows) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " row " << c.row);
    const RowEnd end = FollowSlots(&Reference(c.scene)[c.row * ImageSize]);
    EXPECT_EQ(end.slot, c.end.slot);
    if (c.end.column >= 0) {
      EXPECT_EQ(end.column, c.end.column);
    }
    if (c.end.iterationsDone >= 0) {
      EXPECT_EQ(end.iterationsDone, c.end.iterationsDone);
    }
  }
}

TEST(PairKernel, EveryPixelOfEverySceneEqualsTheReferenceAndOnlyEscapesAndTheTailAreWritten) {
  // Each row is run over a buffer of sentinels. Every pixel that escapes
  // before the limit is written, and so is the tail pixel even when it
  // reaches the limit; a pixel that reaches the limit in the paired loop is
  // left alone (or written with 2400, when it escapes at the 2400th iteration
  // itself), and counts as the 2400 a worker's buffer holds.
  uint32_t buffer[ImageSize];
  int limitTails[2] = {0, 0};
  for (int scene = 0; scene < SceneCount; ++scene) {
    SCOPED_TRACE(scene);
    uint32_t sum = 0;
    int limitPixels = 0;
    int wrong = 0;
    for (int row = 0; row < ImageSize; ++row) {
      const uint32_t* expected = &Reference(scene)[row * ImageSize];
      const RowEnd end = FollowSlots(expected);
      RunRow(scene, row, buffer, Sentinel);
      for (int column = 0; column < ImageSize; ++column) {
        const bool mustWrite = expected[column] < IterationLimit || column == end.column;
        const uint32_t n = buffer[column] == Sentinel && !mustWrite ? IterationLimit : buffer[column];
        sum += n;
        limitPixels += n == IterationLimit;
        if (n != expected[column] && ++wrong <= 10) {
          ADD_FAILURE() << "row " << row << " column " << column << ": " << buffer[column] << ", expected "
                        << expected[column];
        }
      }
      if (expected[end.column] == IterationLimit) ++limitTails[end.slot == 'B'];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(sum, scene_sums::ProductRule[scene]);
    if (scene == 7) {
      EXPECT_EQ(limitPixels, 26882);
    }
  }
  // Both tails were seen ending at the limit, so both kinds of write were checked.
  EXPECT_GT(limitTails[0], 0);
  EXPECT_GT(limitTails[1], 0);
}

TEST(PairKernel, RowWithAllPixelsAtTheLimitWritesOnlyItsTailPixel) {
  // Every pixel reaches the limit in turn 1200: the finishes alternate A, B,
  // ..., the 599th is A's, and B's column 599 finishes in the tail.
  uint32_t buffer[ImageSize];
  std::fill(buffer, buffer + ImageSize, Sentinel);
  PairKernel(-0.5, 1e-9, 0.0, buffer);
  for (int column = 0; column < ImageSize - 1; ++column) ASSERT_EQ(buffer[column], Sentinel) << column;
  EXPECT_EQ(buffer[ImageSize - 1], IterationLimit);
}

TEST(PairKernel, TouchesNothingBeyondTheRowBuffer) {
  uint32_t guarded[ImageSize + 32];
  std::fill(std::begin(guarded), std::end(guarded), Sentinel);
  uint32_t* buffer = guarded + 16;
  RunRow(4, 300, buffer);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(guarded[k], Sentinel);
    EXPECT_EQ(guarded[16 + ImageSize + k], Sentinel);
  }
}

// x87 state as the caller sees it around a call.
struct X87Environment {
  uint16_t control, pad0, status, pad1, tags, pad2;
  uint32_t rest[4];
};

uint16_t ControlWord() {
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void SetControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

uint16_t TagWord() {
  X87Environment environment;
  __asm__ volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment) : : "memory");
  return environment.tags;
}

TEST(PairKernel, GivesBackTheCallersX87State) {
  // 0x037F: 64-bit precision, as Linux starts threads; 0x027F: 53-bit, as
  // Windows does; 0x0C7F: 24-bit precision, rounding toward zero.
  const uint16_t callerWords[] = {0x037F, 0x027F, 0x0C7F};
  const uint16_t saved = ControlWord();
  uint32_t buffer[ImageSize];
  for (uint16_t word : callerWords) {
    SCOPED_TRACE(word);
    SetControlWord(word);
    RunRow(4, 44, buffer);
    const uint16_t after = ControlWord();
    const uint16_t tags = TagWord();
    SetControlWord(saved);
    EXPECT_EQ(after, word);
    EXPECT_EQ(tags, 0xFFFF) << "x87 registers left in use";
  }
}

TEST(PairKernel, CountsDoNotDependOnTheCallersPrecision) {
  // At 64-bit precision the x87 unit would round wider than double and change
  // counts; the kernel runs at 53 bits whatever the caller has set.
  const uint16_t saved = ControlWord();
  uint32_t buffer[ImageSize];
  for (uint16_t word : {uint16_t{0x037F}, uint16_t{0x027F}}) {
    SetControlWord(word);
    for (int row : {44, 108, 168, 287, 487, 586}) {
      RunRow(4, row, buffer);
      SetControlWord(saved);
      const uint32_t* expected = &Reference(4)[row * ImageSize];
      EXPECT_TRUE(std::equal(buffer, buffer + ImageSize, expected)) << word << " row " << row;
      SetControlWord(word);
    }
  }
  SetControlWord(saved);
}

}  // namespace
}  // namespace orv
