// What a benchmark of several runs found, as the reports show it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/engine/validation.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

struct RunRecord {
  int64_t nanoseconds;
  uint64_t iterations;  // every count of the run
  std::vector<Mismatch> mismatches;

  bool Valid() const { return mismatches.empty(); }
  double Seconds() const { return static_cast<double>(nanoseconds) * 1e-9; }
  double MillionIterationsPerSecond() const;  // MillionsPerSecond of the run
};

struct BenchmarkResult {
  std::string version;
  std::string processor;
  int availableProcessors;  // what this process may use: affinity mask and quota
  int usedProcessors;       // distinct processors the workers were bound to
  std::optional<int> quotaProcessors;
  KernelId kernel;
  int threads;
  int passes;
  std::vector<RunRecord> runs;

  uint64_t ExpectedIterations() const;
  // The count of one run: the first that is not as expected, else the expected.
  uint64_t Iterations() const;
  bool Valid() const;
  std::vector<double> Speeds() const;  // million iterations per second, run by run
};

}  // namespace orv::cli
