// The run's and the scaling measurement's results as tables to paste: CSV
// (a row per run, or per thread count, with what ran where in every row, so
// that files of several machines can be put together) and Markdown (what
// ran where as the title, the machine in a line under it, the table, the
// summary below). A run's one-core runs, where it has them, are rows after
// those of every processor.
#pragma once

#include <string>

#include "cli/engine/result.h"

namespace orv::cli {

// The runs: processor, machine, system, measured_mhz, kernel, threads,
// one_core (true for a one-core run), passes, run, seconds, iterations,
// million_iterations_per_second, valid.
std::string RunCsv(const BenchmarkResult& result);
std::string RunMarkdown(const BenchmarkResult& result);

// The thread counts measured in full: processor, machine, system,
// measured_mhz, kernel, passes_per_count, threads,
// million_iterations_per_second, speed_up, efficiency.
std::string ScalingCsv(const BenchmarkResult& result);
std::string ScalingMarkdown(const BenchmarkResult& result);

}  // namespace orv::cli
