// The tests every wide vector kernel is held to, against the independent
// reference and the figures the scenes are known by, through its worker
// binding: type-parameterized suites, instantiated by the tests of each
// architecture's kernels (wide_kernel_test.cpp for AVX2 and AVX-512,
// arm_kernel_test.cpp for NEON and SVE) with cases that give
//   Binding    the kernel's worker binding (core/row_worker.h),
//   Id         its KernelId (a kernel the processor cannot run is skipped,
//              with the reason),
// and, for WorkerRows and RowLoopOrder, a binding with Rows and
//   OneWorkerScenes            the scenes rendered whole on one worker,
//   FewestVectors, MostVectors the counts of vectors in flight RowsWith takes,
//   RowsWith(vectors, constants, loop)  the row loop with that many.
// For one test executable: include it in one translation unit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/instruction_sets.h"
#include "core/row_worker.h"
#include "core/scenes.h"
#include "kernels/kernel_choice.h"
#include "kernels/wide_kernel.h"
#include "tests/kernels/kernel_cases.h"
#include "tests/support/reference.h"

namespace orv {
namespace {

using reference::RealParts;

constexpr uint32_t Unwritten = 0x5EEDu;  // a fill no count can take
using kernel_cases::GuardedRow;

template <class Kernel>
class WideKernel : public testing::Test {
 protected:
  void SetUp() override {
    InitInstructionSets();
    if (!KernelRuns(Kernel::Id, ProcessorInstructionSets)) {
      GTEST_SKIP() << "this processor (or its operating system) lacks " << FactsOf(Kernel::Id).unit
                   << ": the " << FactsOf(Kernel::Id).name << " kernel cannot run here";
    }
  }

  // One row through the binding, as RowWorker runs it, the buffer filled
  // with `fill` (2400 as the worker fills it, unless a test asks otherwise).
  static GuardedRow RunRow(double x0, double step, double cy, uint32_t fill = IterationLimit) {
    typename Kernel::Binding::Constants constants;
    Kernel::Binding::Prepare(constants, x0, step);
    GuardedRow row(fill);
    Kernel::Binding::Row(constants, cy, row.entries());
    return row;
  }

  static GuardedRow RunSceneRow(int scene, int r, uint32_t fill = IterationLimit) {
    const Scene& s = SceneTable[scene];
    const double step = PixelStep(s);
    return RunRow(s.x0, step, PixelCoordinate(step, r, s.y0), fill);
  }

  // Every row of a scene, one at a time through the binding as above, the
  // rows shared among as many threads as there are processors (under an
  // emulator a whole scene on one thread takes long).
  static std::vector<GuardedRow> RunSceneRows(int scene) {
    std::vector<GuardedRow> rows(ImageSize);
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < count; ++t) {
      threads.emplace_back([&] {
        for (int r = next++; r < ImageSize; r = next++) rows[r] = RunSceneRow(scene, r);
      });
    }
    for (std::thread& t : threads) t.join();
    return rows;
  }

  // Every column of the row against the reference, taken from the whole
  // scene's counts where `wholeScene`, else worked out for the row alone (a
  // few rows of a scene cost far less so under an emulator); the number
  // that differ.
  static int Mismatches(int scene, int r, const GuardedRow& row, bool wholeScene = false) {
    std::vector<uint32_t> alone;
    const uint32_t* expected = nullptr;
    if (wholeScene) {
      expected = &reference::SceneCounts(scene, RealParts::ProductRule)[r * ImageSize];
    } else {
      const double cy = reference::RowImaginary(scene, r);
      for (int c = 0; c < ImageSize; ++c) {
        alone.push_back(reference::EscapeCount(reference::ColumnReal(scene, c, RealParts::ProductRule), cy));
      }
      expected = alone.data();
    }
    int wrong = 0;
    for (int c = 0; c < ImageSize; ++c) {
      if (row[c] != expected[c] && ++wrong <= 5) {
        ADD_FAILURE() << "scene " << scene << " row " << r << " column " << c << ": " << row[c]
                      << ", reference " << expected[c];
      }
    }
    return wrong;
  }
};

TYPED_TEST_SUITE_P(WideKernel);

TYPED_TEST_P(WideKernel, EveryPixelOfEverySceneEqualsTheReferenceAndTheSumsAreTheKnownOnes) {
  uint32_t pass = 0;
  for (int scene = 0; scene < SceneCount; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const std::vector<GuardedRow> rows = this->RunSceneRows(scene);
    uint32_t sum = 0;
    int limitPixels = 0;
    int wrong = 0;
    for (int r = 0; r < ImageSize; ++r) {
      const GuardedRow& row = rows[r];
      ASSERT_TRUE(row.guardsIntact()) << "row " << r;
      wrong += this->Mismatches(scene, r, row, true);
      for (int c = 0; c < ImageSize; ++c) {
        sum += row[c];
        limitPixels += row[c] == IterationLimit;
      }
      ASSERT_LE(wrong, 20);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(sum, scene_sums::ProductRule[scene]);
    if (scene == 7) {
      EXPECT_EQ(limitPixels, kernel_cases::SceneSevenLimitPixels);
    }
    pass += sum;
  }
  EXPECT_EQ(pass, kernel_cases::ProductRulePassTotal);
  EXPECT_EQ(pass, FactsOf(TypeParam::Id).passTotal);
}

TYPED_TEST_P(WideKernel, PixelsNamedByTheirCounts) {
  for (const kernel_cases::NamedPixel& k : kernel_cases::NamedPixels) {
    SCOPED_TRACE(std::string(k.what) + ": scene " + std::to_string(k.scene) + " row " + std::to_string(k.row) +
                 " column " + std::to_string(k.column));
    EXPECT_EQ(this->RunSceneRow(k.scene, k.row)[k.column], k.count);
  }
}

TYPED_TEST_P(WideKernel, RowsOfOnePoint) {
  // All lanes finish in the same step, every step (count 1 or 2), or all
  // reach the limit together at every deadline (2400).
  for (const kernel_cases::OnePointRow& k : kernel_cases::OnePointRows) {
    SCOPED_TRACE(k.why);
    const GuardedRow row = this->RunRow(k.x0, k.step, k.cy);
    EXPECT_TRUE(row.guardsIntact());
    for (int c = 0; c < ImageSize; ++c) ASSERT_EQ(row[c], k.count) << "column " << c;
  }
}

TYPED_TEST_P(WideKernel, WritesEveryColumnOnceWithItsCount) {
  // Over a fill that no count can take, every entry comes out as its count,
  // 2400 included: a lane that finishes always writes, and no column is
  // left out or handed out twice. The rows: those the other kernels' row
  // ends are known by, those of the named pixels, and every tenth row of
  // scene 4, which has the most pixels at the limit.
  std::vector<std::pair<int, int>> rows;
  for (const kernel_cases::RowEndRow& k : kernel_cases::RowEndRows) rows.emplace_back(k.scene, k.row);
  for (const kernel_cases::NamedPixel& k : kernel_cases::NamedPixels) rows.emplace_back(k.scene, k.row);
  for (int r = 0; r < ImageSize; r += 10) rows.emplace_back(4, r);
  for (const auto& [scene, r] : rows) {
    const GuardedRow row = this->RunSceneRow(scene, r, Unwritten);
    EXPECT_TRUE(row.guardsIntact()) << "scene " << scene << " row " << r;
    EXPECT_EQ(this->Mismatches(scene, r, row), 0);
  }
}

TYPED_TEST_P(WideKernel, RowsEndingInLongPixels) {
  // Scene 7, rows 0 and 124, and the rows of scene 0 the pair kernel's
  // tails are known by: the lanes that find no column left are parked while
  // the last pixels run on.
  for (const kernel_cases::RowEndRow& k : kernel_cases::RowEndRows) {
    const GuardedRow row = this->RunSceneRow(k.scene, k.row);
    EXPECT_EQ(this->Mismatches(k.scene, k.row, row), 0) << "scene " << k.scene << " row " << k.row;
  }
  // On the real axis the set is the segment [-2, 0.25]. x0 = 2.5, step -3:
  // column 1 (-0.5) alone lies on it and runs to the limit in the first
  // vector while every other column escapes at its first iteration.
  const GuardedRow early = this->RunRow(2.5, -3.0, 0.0);
  EXPECT_TRUE(early.guardsIntact());
  EXPECT_EQ(early[0], 1u);
  EXPECT_EQ(early[1], 2400u);
  for (int c = 2; c < ImageSize; ++c) ASSERT_EQ(early[c], 1u) << "column " << c;
  // x0 = -150.25, step 0.25: columns 593 (-2.0) to 599 (-0.5), the last
  // handed out, lie on it; the 593 before escape at once.
  const GuardedRow late = this->RunRow(-150.25, 0.25, 0.0);
  EXPECT_TRUE(late.guardsIntact());
  for (int c = 0; c < 593; ++c) ASSERT_EQ(late[c], reference::EscapeCount(0.25 * c - 150.25, 0.0)) << "column " << c;
  for (int c = 593; c < ImageSize; ++c) ASSERT_EQ(late[c], 2400u) << "column " << c;
}

// A scene through RenderRows, as the programs' workers render it (the
// AVX-512 kernel runs the row loop itself, lanes running on from one row
// into the next): every row once, its counts to rowDone, its colours into
// the frame, the sums.
template <class Kernel>
class WorkerRows : public WideKernel<Kernel> {
 protected:
  struct Seen {
    std::vector<uint32_t> counts;
    uint32_t sum = 0;
    int times = 0;
  };
  struct Record {
    std::vector<Seen>* rows;
    void operator()(int32_t r, const uint32_t* counts, uint32_t sum) const {
      Seen& seen = (*rows)[r];
      seen.counts.assign(counts, counts + ImageSize);
      seen.sum = sum;
      ++seen.times;
    }
  };

  // Renders `scene` with `workers` workers at once, the counter at
  // `counter`; checks every row, the frame and the sums against the
  // reference, and the counter's end.
  static void RenderAndCheck(int scene, int workers, int32_t counter) {
    BuildColourTable();
    std::vector<uint32_t> frame(static_cast<size_t>(FrameWidth) * FrameHeight, 0);
    RunState state;
    state.SceneIndex = scene;
    state.RowCounter.store(counter);
    state.PassTotal.store(0);
    state.FrameTarget = FrameTargetView{reinterpret_cast<uint8_t*>(frame.data()), FrameWidth * 4};
    std::vector<std::vector<Seen>> seen(workers, std::vector<Seen>(ImageSize));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] { RenderRows<typename Kernel::Binding>(state, w, Record{&seen[w]}); });
    }
    for (std::thread& t : threads) t.join();

    const uint32_t* expected = reference::SceneCounts(scene, RealParts::ProductRule).data();
    int wrong = 0;
    for (int r = 0; r < ImageSize; ++r) {
      int times = 0;
      const Seen* row = nullptr;
      for (int w = 0; w < workers; ++w) {
        if (seen[w][r].times != 0) row = &seen[w][r];
        times += seen[w][r].times;
      }
      ASSERT_EQ(times, 1) << "row " << r << " reported " << times << " times";
      uint32_t sum = 0;
      const uint32_t* pixels = &frame[static_cast<size_t>(r) * FrameWidth + MarginPixels];
      for (int c = 0; c < ImageSize; ++c) {
        const uint32_t n = expected[r * ImageSize + c];
        sum += n;
        if ((row->counts[c] != n || pixels[c] != ColourTable[n]) && ++wrong <= 5) {
          ADD_FAILURE() << "row " << r << " column " << c << ": " << row->counts[c] << ", reference " << n;
        }
      }
      EXPECT_EQ(row->sum, sum) << "row " << r;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(state.PassTotal.load(), scene_sums::ProductRule[scene]);
    // Each worker's last claim found no row; none claimed after it.
    EXPECT_EQ(state.RowCounter.load(), ImageSize + workers - 1);
  }
};

REGISTER_TYPED_TEST_SUITE_P(WideKernel, EveryPixelOfEverySceneEqualsTheReferenceAndTheSumsAreTheKnownOnes,
                            PixelsNamedByTheirCounts, RowsOfOnePoint, WritesEveryColumnOnceWithItsCount,
                            RowsEndingInLongPixels);

TYPED_TEST_SUITE_P(WorkerRows);

TYPED_TEST_P(WorkerRows, OneWorkerRendersEveryRowOfItsScenes) {
  // Every scene where the kernel runs natively; under an emulator scene 5,
  // where nearly every step retires a lane, stands for them.
  for (int scene : TypeParam::OneWorkerScenes) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    this->RenderAndCheck(scene, 1, 0);
  }
}

TYPED_TEST_P(WorkerRows, SixteenWorkersAtOnce) {
  // Scene 6 has the fewest iterations a pixel, scene 7 the most pixels at
  // the limit.
  for (int scene : {6, 7}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    this->RenderAndCheck(scene, WorkerCount, FirstCounterValue);
  }
}

// A kernel's row loop with rows handed to it in an order of the test's
// choosing, each with its own cy.
template <class Kernel>
class RowLoopOrder : public WideKernel<Kernel> {
 protected:
  struct Rows {
    std::vector<double> cy;                     // by row, in the order claimed
    std::vector<std::vector<uint32_t>> counts;  // by row, as finished
    size_t claimed = 0;
    int claimsAfterTheLast = 0;
    int finishedUnclaimed = 0;
  };

  static void Run(int vectors, double x0, double step, Rows& rows) {
    rows.counts.assign(rows.cy.size(), {});
    const RowLoop loop{
        [](void* c, int32_t* row, double* cy) {
          Rows& at = *static_cast<Rows*>(c);
          if (at.claimed > at.cy.size()) ++at.claimsAfterTheLast;
          if (at.claimed >= at.cy.size()) {
            ++at.claimed;
            return false;
          }
          *row = static_cast<int32_t>(at.claimed);
          *cy = at.cy[at.claimed++];
          return true;
        },
        [](void* c, int32_t row, const uint32_t* counts) {
          Rows& at = *static_cast<Rows*>(c);
          if (static_cast<size_t>(row) >= at.claimed) ++at.finishedUnclaimed;
          EXPECT_TRUE(at.counts[row].empty()) << "row " << row << " finished twice";
          at.counts[row].assign(counts, counts + ImageSize);
        },
        &rows};
    Kernel::RowsWith(vectors, WideConstants{x0, step, 2.0}, loop);
    EXPECT_EQ(rows.claimed, rows.cy.size() + 1);
    EXPECT_EQ(rows.claimsAfterTheLast, 0);
    EXPECT_EQ(rows.finishedUnclaimed, 0);
  }
};

REGISTER_TYPED_TEST_SUITE_P(WorkerRows, OneWorkerRendersEveryRowOfItsScenes, SixteenWorkersAtOnce);

TYPED_TEST_SUITE_P(RowLoopOrder);

TYPED_TEST_P(RowLoopOrder, RowsOfAScrambledOrderWithEveryVectorCount) {
  // Scene 7's rows in the order 337 r mod 600, on every count of vectors
  // the kernel takes.
  constexpr int Seven = 7;
  const Scene& s = SceneTable[Seven];
  const double step = PixelStep(s);
  const uint32_t* expected = reference::SceneCounts(Seven, RealParts::ProductRule).data();
  for (int vectors = TypeParam::FewestVectors; vectors <= TypeParam::MostVectors; ++vectors) {
    SCOPED_TRACE("vectors " + std::to_string(vectors));
    typename TestFixture::Rows rows;
    std::vector<int> order;
    for (int k = 0; k < ImageSize; k += vectors == TypeParam::MostVectors ? 1 : 7) order.push_back(337 * k % ImageSize);
    for (int r : order) rows.cy.push_back(PixelCoordinate(step, r, s.y0));
    this->Run(vectors, s.x0, step, rows);
    int wrong = 0;
    for (size_t k = 0; k < order.size(); ++k) {
      ASSERT_EQ(rows.counts[k].size(), static_cast<size_t>(ImageSize)) << "row " << order[k] << " not finished";
      for (int c = 0; c < ImageSize; ++c) {
        const uint32_t n = expected[order[k] * ImageSize + c];
        if (rows.counts[k][c] != n && ++wrong <= 5) {
          ADD_FAILURE() << "row " << order[k] << " column " << c << ": " << rows.counts[k][c] << ", reference " << n;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TYPED_TEST_P(RowLoopOrder, RowsHeldByOneLongPixelEach) {
  // x0 = 2.5, step -3: every column but column 1 escapes at its first
  // iteration. At cy = 0 column 1 (-0.5) runs to the limit: ten such rows,
  // then rows at cy = 0.6 to 0.89, where it escapes sooner, each row after
  // its own count, come and go while the long pixels hold their rows: more
  // rows wait than there are buffers.
  typename TestFixture::Rows rows;
  rows.cy.assign(10, 0.0);
  for (int k = 0; k < 30; ++k) rows.cy.push_back(0.6 + 0.01 * k);
  this->Run(TypeParam::MostVectors, 2.5, -3.0, rows);
  for (size_t r = 0; r < rows.cy.size(); ++r) {
    ASSERT_EQ(rows.counts[r].size(), static_cast<size_t>(ImageSize)) << "row " << r << " not finished";
    for (int c = 0; c < ImageSize; ++c) {
      ASSERT_EQ(rows.counts[r][c], reference::EscapeCount(2.5 - 3.0 * c, rows.cy[r])) << "row " << r << " column " << c;
    }
  }
}

REGISTER_TYPED_TEST_SUITE_P(RowLoopOrder, RowsOfAScrambledOrderWithEveryVectorCount, RowsHeldByOneLongPixelEach);

}  // namespace
}  // namespace orv
