// The portable kernel against the independent reference and the figures the
// scenes are known by: every pixel of every scene through its worker
// binding, as orvmark's workers run it, several workers at once; the pixels
// named by their counts; rows of one repeated point; nothing written outside
// the row. Natively on every processor and, in a cross build, under the
// emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/row_worker.h"
#include "core/scenes.h"
#include "kernels/kernel_choice.h"
#include "kernels/portable_kernel.h"
#include "tests/kernels/kernel_cases.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"

namespace orv {
namespace {

using kernel_cases::GuardedRow;
using reference::RealParts;

static_assert(RowKernelBinding<PortableWorkerBinding>);

GuardedRow RunRow(double x0, double step, double cy) {
  PortableWorkerBinding::Constants constants;
  PortableWorkerBinding::Prepare(constants, x0, step);
  GuardedRow row;
  PortableWorkerBinding::Row(constants, cy, row.entries());
  return row;
}

GuardedRow RunSceneRow(int scene, int r) {
  const Scene& s = SceneTable[scene];
  const double step = PixelStep(s);
  return RunRow(s.x0, step, PixelCoordinate(step, r, s.y0));
}

// The counts of every row of a scene as RenderRows hands them on, rendered by
// `workers` workers at once from the counter the programs start it at.
struct RenderedScene {
  std::vector<uint32_t> counts = std::vector<uint32_t>(ImageSize * ImageSize, 0);
  std::vector<int> timesFinished = std::vector<int>(ImageSize, 0);
  uint32_t passTotal = 0;
};

RenderedScene RenderScene(int scene, int workers) {
  BuildColourTable();
  std::vector<uint32_t> frame(static_cast<size_t>(FrameWidth) * FrameHeight, 0);
  RunState state;
  state.SceneIndex = scene;
  state.RowCounter.store(FirstCounterValue);
  state.PassTotal.store(0);
  state.FrameTarget = FrameTargetView{reinterpret_cast<uint8_t*>(frame.data()), FrameWidth * 4};
  RenderedScene rendered;
  // Each row is finished by one worker alone: no two write the same entries.
  const auto record = [&rendered](int32_t r, const uint32_t* counts, uint32_t) {
    std::copy(counts, counts + ImageSize, rendered.counts.begin() + r * ImageSize);
    ++rendered.timesFinished[r];
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] { RenderRows<PortableWorkerBinding>(state, w, record); });
  }
  for (std::thread& t : threads) t.join();
  rendered.passTotal = state.PassTotal.load();
  return rendered;
}

TEST(PortableKernel, EveryPixelOfEverySceneEqualsTheReferenceAndTheSumsAreTheKnownOnes) {
  // As many workers as the programs start, each on a processor where there
  // are enough.
  const int workers = WorkerCount;
  uint32_t pass = 0;
  for (int scene = 0; scene < SceneCount; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const RenderedScene rendered = RenderScene(scene, workers);
    const std::vector<uint32_t>& expected = reference::SceneCounts(scene, RealParts::ProductRule);
    int wrong = 0;
    for (int i = 0; i < ImageSize * ImageSize; ++i) {
      if (rendered.counts[i] != expected[i] && ++wrong <= 5) {
        ADD_FAILURE() << "row " << i / ImageSize << " column " << i % ImageSize << ": " << rendered.counts[i]
                      << ", reference " << expected[i];
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::count(rendered.timesFinished.begin(), rendered.timesFinished.end(), 1), ImageSize);
    EXPECT_EQ(rendered.passTotal, scene_sums::ProductRule[scene]);
    if (scene == 7) {
      EXPECT_EQ(std::count(rendered.counts.begin(), rendered.counts.end(), IterationLimit),
                kernel_cases::SceneSevenLimitPixels);
    }
    pass += rendered.passTotal;
  }
  EXPECT_EQ(pass, kernel_cases::ProductRulePassTotal);
  EXPECT_EQ(FactsOf(KernelId::Portable).passTotal, kernel_cases::ProductRulePassTotal);
}

TEST(PortableKernel, PixelsNamedByTheirCounts) {
  for (const kernel_cases::NamedPixel& k : kernel_cases::NamedPixels) {
    SCOPED_TRACE(std::string(k.what) + ": scene " + std::to_string(k.scene) + " row " + std::to_string(k.row) +
                 " column " + std::to_string(k.column));
    const GuardedRow row = RunSceneRow(k.scene, k.row);
    EXPECT_EQ(row[k.column], k.count);
    EXPECT_TRUE(row.guardsIntact());
  }
}

TEST(PortableKernel, RowsOfOnePoint) {
  // Every chain finishes in the same iteration, every time (count 1 or 2),
  // or all reach the limit together.
  for (const kernel_cases::OnePointRow& k : kernel_cases::OnePointRows) {
    SCOPED_TRACE(k.why);
    const GuardedRow row = RunRow(k.x0, k.step, k.cy);
    ASSERT_TRUE(row.guardsIntact());
    for (int c = 0; c < ImageSize; ++c) ASSERT_EQ(row[c], k.count) << "column " << c;
  }
}

}  // namespace
}  // namespace orv
