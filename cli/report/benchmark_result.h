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
  // Iterations over nanoseconds, times 1000.
  double MillionIterationsPerSecond() const;
};

// Median, smallest and largest of a set of figures, and two measures of how
// far apart they lie.
struct Spread {
  double median;
  double min;
  double max;
  double rangePercent;      // (max - min) / median, in per cent
  double variationPercent;  // standard deviation (n - 1) / mean, in per cent; 0 for one figure
};

// The spread of one or more figures.
Spread SpreadOf(std::span<const double> figures);

struct BenchmarkResult {
  std::string version;
  std::string processor;
  int availableProcessors;  // what this process may use: affinity mask and quota
  int usedProcessors;       // distinct processors the workers were bound to
  std::optional<int> quotaProcessors;
  KernelId kernel;
  int threads;
  int threadsStarted = 0;   // the workers that ran (fewest of any run): threads, or fewer the system let start
  int passes;
  std::vector<RunRecord> runs;

  uint64_t ExpectedIterations() const;
  // The count of one run: the first that is not as expected, else the expected.
  uint64_t Iterations() const;
  bool Valid() const;
  std::vector<double> Speeds() const;  // million iterations per second, run by run
};

}  // namespace orv::cli
