/*
 * Derives a benchmark's figures from its run records: speeds from iterations and time, and the
 * expected count from passes and the kernel's total per pass.
 */
#include "cli/report/benchmark_result.h"

#include <algorithm>

#include "cli/engine/speed.h"

namespace orv::cli {

double RunRecord::MillionIterationsPerSecond() const {
  return MillionsPerSecond(iterations, std::chrono::nanoseconds(nanoseconds));
}

uint64_t BenchmarkResult::ExpectedIterations() const {
  return static_cast<uint64_t>(passes) * FactsOf(context.kernel).passTotal;
}

uint64_t BenchmarkResult::Iterations() const {
  for (const RunRecord& run : runs) {
    if (run.iterations != ExpectedIterations()) return run.iterations;
  }
  return ExpectedIterations();
}

bool BenchmarkResult::Valid() const {
  // all_of is true for an empty list, so without the first test a benchmark with no runs would
  // count as valid.
  return !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const RunRecord& r) { return r.Valid(); });
}

std::vector<double> BenchmarkResult::Speeds() const {
  std::vector<double> speeds;
  for (const RunRecord& run : runs) speeds.push_back(run.MillionIterationsPerSecond());
  return speeds;
}

}  // namespace orv::cli
