// A scaling measurement as RunScaling records it, for the tests of its
// reports: one run a thread count with the speeds of its passes, the rest
// (speed, speed-up, efficiency) filled in as RunScaling completes them
// (CompleteScalingRuns).
#pragma once

#include <string>
#include <vector>

#include "cli/engine/result.h"
#include "cli/engine/scaling_run.h"

namespace orv::cli::test_scaling {

struct Count {
  int threads;
  std::vector<double> passSpeeds;
};

// The processors of the context are those of the last count.
inline BenchmarkResult Result(KernelId kernel, const std::string& processor, int passes,
                              const std::vector<Count>& counts) {
  BenchmarkResult result;
  result.context.command = "scaling";
  result.context.version = "0.53";
  result.context.processor = processor;
  result.context.kernel = kernel;
  result.context.threads = counts.empty() ? 0 : counts.back().threads;
  result.context.passes = passes;
  for (const Count& count : counts) {
    RunRecord run;
    run.threads = count.threads;
    run.passSpeeds = count.passSpeeds;
    result.runs.push_back(run);
  }
  CompleteScalingRuns(result.runs);
  return result;
}

}  // namespace orv::cli::test_scaling
