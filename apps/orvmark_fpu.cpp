// orvmark-fpu: the benchmark with the x87 pair kernel, two pixels in flight
// per worker. It takes no input and ends with exit code 0 on every path.
#include "core/benchmark_run.h"
#include "core/row_worker.h"
#include "core/scenes.h"
#include "core/score_report.h"
#include "display/fullscreen_surface.h"
#include "kernels/pair_kernel.h"
#include "platform/priority.h"
#include "platform/process.h"

int main() {
  using namespace orv;
  // Take the screen: the window and its 800 x 600 frame.
  OpenDisplay();
  // The colour of every escape count.
  BuildColourTable();
  // Keep input away and hand the screen's memory to the workers.
  LockFrame();
  // The highest priority granted, inherited by every worker to come.
  RaiseProcessPriority();
  // Timed: ten passes of the scenes 7 down to 0, sixteen x87 pair workers each.
  const uint32_t elapsedUnits = TimedSchedule(&RowWorker<PairWorkerBinding>);
  // Iterations per millisecond.
  const int32_t score = ComputeScore(GrandTotal, elapsedUnits);
  // Give input back and release the screen's memory.
  UnlockFrame();
  // The figure, in millions of iterations per second.
  FormatScore(score);
  // Leave the full screen and minimise the window.
  CloseDisplay();
  // Show the speed; once it is dismissed, the program ends.
  ShowResult(FpuReportCaption);
  ExitProcessWith(0);
}
