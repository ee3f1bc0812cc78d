#include "cli/report/benchmark_result.h"

#include <algorithm>
#include <cmath>

namespace orv::cli {

double RunRecord::MillionIterationsPerSecond() const {
  if (nanoseconds <= 0) return 0.0;
  return static_cast<double>(iterations) / static_cast<double>(nanoseconds) * 1e3;
}

Spread SpreadOf(std::span<const double> figures) {
  std::vector<double> sorted(figures.begin(), figures.end());
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  Spread s{};
  if (n == 0) return s;
  s.median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
  s.min = sorted.front();
  s.max = sorted.back();
  s.rangePercent = s.median > 0.0 ? (s.max - s.min) / s.median * 100.0 : 0.0;
  if (n > 1) {
    double mean = 0.0;
    for (double f : sorted) mean += f;
    mean /= static_cast<double>(n);
    double squares = 0.0;
    for (double f : sorted) squares += (f - mean) * (f - mean);
    const double deviation = std::sqrt(squares / static_cast<double>(n - 1));
    s.variationPercent = mean > 0.0 ? deviation / mean * 100.0 : 0.0;
  }
  return s;
}

uint64_t BenchmarkResult::ExpectedIterations() const {
  return static_cast<uint64_t>(passes) * FactsOf(kernel).passTotal;
}

uint64_t BenchmarkResult::Iterations() const {
  for (const RunRecord& run : runs) {
    if (run.iterations != ExpectedIterations()) return run.iterations;
  }
  return ExpectedIterations();
}

bool BenchmarkResult::Valid() const {
  return !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const RunRecord& r) { return r.Valid(); });
}

std::vector<double> BenchmarkResult::Speeds() const {
  std::vector<double> speeds;
  for (const RunRecord& run : runs) speeds.push_back(run.MillionIterationsPerSecond());
  return speeds;
}

}  // namespace orv::cli
