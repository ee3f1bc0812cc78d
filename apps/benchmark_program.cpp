#include "apps/benchmark_program.h"

#include "core/benchmark_run.h"
#include "core/row_worker.h"
#include "core/scenes.h"
#include "core/score_report.h"
#include "display/fullscreen_surface.h"
#include "platform/priority.h"

namespace orv {

void RunBenchmark(ThreadBody worker, const char* caption) {
  // Take the screen: the window and its 800 x 600 frame.
  OpenDisplay();
  // The colour of every escape count.
  BuildColourTable();
  // Keep input away and hand the screen's memory to the workers.
  ProgramRun.FrameTarget = LockFrame();
  // The highest priority granted, inherited by every worker to come.
  RaiseProcessPriority();
  // Timed: ten passes of the scenes 7 down to 0, sixteen workers each.
  const ScheduleResult measured = TimedSchedule(worker);
  // Iterations per millisecond.
  const int32_t score = ComputeScore(measured.GrandTotal, measured.ElapsedUnits);
  // Give input back and release the screen's memory.
  UnlockFrame();
  // The figure, in millions of iterations per second.
  FormatScore(score);
  // Leave the full screen and minimise the window.
  CloseDisplay();
  // Show the speed; once it is dismissed, the run is over.
  ShowResult(caption);
}

}  // namespace orv
