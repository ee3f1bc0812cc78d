// The report for scripts: one JSON object with the result and every run.
#pragma once

#include <nlohmann/json.hpp>

#include "cli/report/benchmark_result.h"

namespace orv::cli {

// Keys: program, version, processor, logical_processors (used),
// available_logical_processors, cpu_quota_processors (null: none), kernel,
// threads, passes, iterations (of one run), expected_iterations, valid,
// runs [{seconds, nanoseconds, iterations, million_iterations_per_second,
// valid, mismatches [{pass, scene (null: the pass's total), expected, got}]}],
// median/min/max_million_iterations_per_second, spread_percent ((max - min)
// / median) and variation_percent (coefficient of variation).
// Keys keep this order in the text.
nlohmann::ordered_json ResultJson(const BenchmarkResult& result);

}  // namespace orv::cli
