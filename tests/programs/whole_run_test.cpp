// A whole benchmark run of each kernel through the programs' own story
// (RunBenchmark, apps/benchmark_program.cpp), on a recording platform: this
// file defines the display, the priority, the clock and the message box
// itself, in place of the libraries', and writes down every call in order,
// with the scenes as the workers see them. The frame is one in memory. The
// order of the steps, the result message (the GrandTotal over a made-up
// time) and the final frame are held against the figures and the
// independent reference.
#include <gtest/gtest.h>

#include <sched.h>

#include <cfenv>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "apps/benchmark_program.h"
#include "core/benchmark_run.h"
#include "core/row_worker.h"
#include "core/scene_run.h"
#include "core/scenes.h"
#include "core/score_report.h"
#include "display/fullscreen_surface.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/priority.h"
#include "tests/support/frame_check.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"
#include "tests/programs/whole_run_kernels.h"

namespace orv {
namespace {

constexpr uint32_t Unrendered = 0xDEADBEEFu;  // never a colour: its top byte is not 0
alignas(64) uint32_t Frame[FrameHeight][FrameWidth];

// The calls in order; workers write too (worker 0 of each scene), while the
// main thread waits.
std::mutex LogLock;
std::vector<std::string> Log;
void Record(const std::string& entry) {
  std::lock_guard<std::mutex> hold(LogLock);
  Log.push_back(entry);
}

std::string ReportFigure() { return std::string(ReportText + ReportLabelLength); }

// The clock: a start tick just before the 32-bit count wraps and an end tick
// 31 ms later, three units of 8 ms, so that the score is GrandTotal / 3.
constexpr uint32_t StartTick = 0xFFFFFFF8u;
constexpr uint32_t ElapsedMilliseconds = 31;
constexpr uint32_t Units = 3;
int TicksTaken = 0;

// A rounding mode under which GrandTotal / 3 gives another integer than the
// default rounding to nearest: set by UnlockFrame, so that a score formed
// after it would show. Restored by CloseDisplay.
int MisroundingMode = FE_TONEAREST;

}  // namespace

void OpenDisplay() { Record(std::string("OpenDisplay colours ") + (ColourTable[1] != 0 ? "built" : "unbuilt")); }

FrameTargetView LockFrame() {
  Record(std::string("LockFrame colours ") + (ColourTable[1] != 0 ? "built" : "unbuilt"));
  return FrameTargetView{reinterpret_cast<uint8_t*>(Frame), FrameWidth * 4};
}

void UnlockFrame() {
  Record("UnlockFrame figure \"" + ReportFigure() + "\"");
  std::fesetround(MisroundingMode);
}

void CloseDisplay() {
  std::fesetround(FE_TONEAREST);
  Record("CloseDisplay figure \"" + ReportFigure() + "\"");
}

void RaiseProcessPriority() { Record("RaiseProcessPriority"); }

uint32_t TickMilliseconds() {
  Record("Tick");
  return TicksTaken++ == 0 ? StartTick : StartTick + ElapsedMilliseconds;
}

void ShowMessageBox(const char* caption, const char* text) {
  Record(std::string("ShowMessageBox ") + caption + " | " + text);
}

namespace {

// The kernel's worker, with worker 0 saying which scene it renders into
// which frame.
template <class Binding>
void RecordingWorker(int32_t worker) {
  if (worker == 0) {
    Record("Scene " + std::to_string(ProgramRun.SceneIndex) +
           (ProgramRun.FrameTarget.base == reinterpret_cast<uint8_t*>(Frame) ? "" : " elsewhere"));
  }
  RowWorker<Binding>(worker);
}

// Score / 1000 with three decimals and two blanks, for scores of 1000 and more.
std::string Figure(uint32_t score) {
  std::string thousandths = std::to_string(score % 1000);
  thousandths.insert(0, 3 - thousandths.size(), '0');
  return std::to_string(score / 1000) + "." + thousandths + "  ";
}

template <class Kernel>
class WholeRun : public ::testing::Test {};
TYPED_TEST_SUITE(WholeRun, WholeRunKernels);

TYPED_TEST(WholeRun, TheProgramsStoryInOrderWithItsResultAndFinalFrame) {
  using Kernel = TypeParam;
  // GrandTotal / 3, rounded to nearest by hand, and a rounding mode that
  // would round it the other way.
  const uint32_t quotient = Kernel::GrandTotal / Units, remainder = Kernel::GrandTotal % Units;
  ASSERT_NE(remainder, 0u) << "the quotient must be inexact for the rounding to show";
  const uint32_t score = quotient + (2 * remainder > Units ? 1 : 0);
  MisroundingMode = 2 * remainder > Units ? FE_DOWNWARD : FE_UPWARD;

  for (auto& row : Frame) {
    for (uint32_t& pixel : row) pixel = Unrendered;
  }
  std::memset(ReportText + ReportLabelLength, 0, FigureAreaLength);
  std::memset(ColourTable, 0, sizeof ColourTable);
  ProgramRun.PassTotal = 0;
  Log.clear();
  TicksTaken = 0;
  RunBenchmark(&RecordingWorker<typename Kernel::Binding>, "Caption");
  std::fesetround(FE_TONEAREST);

  std::vector<std::string> expected = {"OpenDisplay colours unbuilt", "LockFrame colours built",
                                       "RaiseProcessPriority", "Tick"};
  for (int pass = 0; pass < PassCount; ++pass) {
    for (int scene = SceneCount - 1; scene >= 0; --scene) expected.push_back("Scene " + std::to_string(scene));
  }
  const std::string figure = Figure(score);
  for (const std::string& entry :
       {std::string("Tick"), std::string("UnlockFrame figure \"\""), "CloseDisplay figure \"" + figure + "\"",
        "ShowMessageBox Caption | Speed [Million Iterations / Second] : " + figure}) {
    expected.push_back(entry);
  }
  // The first call out of its place (the log is too long for a whole print).
  size_t same = 0;
  while (same < Log.size() && same < expected.size() && Log[same] == expected[same]) ++same;
  EXPECT_EQ(Log.size(), expected.size());
  if (same < Log.size() && same < expected.size()) {
    ADD_FAILURE() << "call " << same << " is \"" << Log[same] << "\", expected \"" << expected[same] << "\"";
  }
  EXPECT_EQ(ProgramRun.SceneIndex, -1);
  EXPECT_EQ(ProgramRun.PassTotal.load(), 0u);
  // The last scene of every pass is scene 0.
  const frame_check::Result frame = frame_check::Compare(
      frame_check::InMemory(reinterpret_cast<uint8_t*>(Frame), FrameWidth * 4), {0, Kernel::Rule, FrameWidth, Unrendered});
  EXPECT_EQ(frame.differingRows, 0) << frame_check::WrongSumText(frame);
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

  BuildColourTable();
  ProgramRun.FrameTarget = FrameTargetView{reinterpret_cast<uint8_t*>(Frame), FrameWidth * 4};
  for (int scene : {6, 1}) {  // the lightest scene, and one the kernels differ in
    SCOPED_TRACE(scene);
    for (auto& row : Frame) {
      for (uint32_t& pixel : row) pixel = Unrendered;
    }
    ProgramRun.PassTotal = 0;
    ProgramRun.SceneIndex = scene;
    RunScene(&RowWorker<typename Kernel::Binding>);
    EXPECT_EQ(ProgramRun.PassTotal.load(), scene_sums::Sums(Kernel::Rule)[scene]);
    const frame_check::Result frame = frame_check::Compare(
        frame_check::InMemory(reinterpret_cast<uint8_t*>(Frame), FrameWidth * 4), {scene, Kernel::Rule, FrameWidth, Unrendered});
    EXPECT_EQ(frame.differingRows, 0) << frame_check::WrongSumText(frame);
  }
  ProgramRun.PassTotal = 0;
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
}  // namespace orv
