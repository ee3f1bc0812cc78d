// orvmark-sse2: the benchmark with the six-lane SSE2 kernel, six pixels in
// flight per worker. It takes no input and ends with exit code 0 on every path,
// and asks the processor one thing, whether it has SSE2.
#include "apps/benchmark_program.h"
#include "core/processor_words.h"
#include "core/score_report.h"
#include "kernels/six_lane_worker.h"
#include "platform/process.h"

int main() {
  using namespace orv;
  // Before anything else: a processor without SSE2 gets the refusal alone.
  if (!HasSse2()) {
    ShowRefusal(Sse2ReportCaption);
    ExitProcessWith(0);
  }
  // The whole run, sixteen six-lane workers per scene, and its result.
  RunBenchmark(&SixLaneRowWorker, Sse2ReportCaption);
  ExitProcessWith(0);
}
