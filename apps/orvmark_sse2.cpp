// orvmark-sse2: the benchmark with the six-lane SSE2 kernel, six pixels in
// flight per worker. It takes no input and ends with exit code 0 on every path.
#include "core/benchmark_run.h"
#include "core/row_worker.h"
#include "core/scenes.h"
#include "core/score_report.h"
#include "display/fullscreen_surface.h"
#include "kernels/six_lane_worker.h"
#include "platform/priority.h"
#include "platform/process.h"

int main() {
  using namespace orv;
  // Before anything else: a processor without SSE2 gets the refusal alone.
  if (!HasSse2()) {
    ShowRefusal(Sse2ReportCaption);
    ExitProcessWith(0);
  }
  // Take the screen: the window and its 800 x 600 frame.
  OpenDisplay();
  // The colour of every escape count.
  BuildColourTable();
  // Keep input away and hand the screen's memory to the workers.
  LockFrame();
  // The highest priority granted, inherited by every worker to come.
  RaiseProcessPriority();
  // Timed: ten passes of the scenes 7 down to 0, sixteen six-lane workers each.
  const uint32_t elapsedUnits = TimedSchedule(&SixLaneRowWorker);
  // Iterations per millisecond.
  const int32_t score = ComputeScore(GrandTotal, elapsedUnits);
  // Give input back and release the screen's memory.
  UnlockFrame();
  // The figure, in millions of iterations per second.
  FormatScore(score);
  // Leave the full screen and minimise the window.
  CloseDisplay();
  // Show the speed; once it is dismissed, the program ends.
  ShowResult(Sse2ReportCaption);
  ExitProcessWith(0);
}
