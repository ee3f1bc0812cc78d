// orvmark-fpu: the benchmark with the x87 pair kernel, two pixels in flight
// per worker. It takes no input and ends with exit code 0 on every path.
#include "apps/benchmark_program.h"
#include "core/row_worker.h"
#include "core/score_report.h"
#include "kernels/pair_kernel.h"
#include "platform/process.h"

int main() {
  using namespace orv;
  // The whole run, sixteen x87 pair workers per scene, and its result.
  RunBenchmark(&RowWorker<PairWorkerBinding>, FpuReportCaption);
  ExitProcessWith(0);
}
