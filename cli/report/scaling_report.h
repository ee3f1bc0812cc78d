// How the scaling measurement tells its results: one row per thread count
// with the median speed, the speed-up over one thread and the efficiency, as
// a table for people and as JSON, and its progress line while it runs.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/engine/result.h"
#include "cli/engine/scaling_run.h"
#include "cli/report/stress_report.h"

namespace orv::cli {

// Fills speed, speedUp and efficiency of every complete run (a thread count)
// from its passSpeeds; the first is the one-thread run the others are
// compared with.
void CompleteScalingRuns(std::vector<RunRecord>& runs);

// Threads, million iterations per second, speed-up, efficiency: one line for
// each complete run under a heading.
std::string ScalingTableText(const BenchmarkResult& result);

// The progress line: the thread count, the pass, the speed of the pass
// before at this count (left out while there is none).
std::string ScalingProgressText(const ScalingProgress& progress);

// A wrong scene's line, with the thread count it was seen at.
std::string ScalingMismatchText(const SceneMismatch& mismatch, int threads);

// The context block, then the scaling measurement's own keys (docs/result-format.md).
nlohmann::ordered_json ScalingJson(const BenchmarkResult& result);

}  // namespace orv::cli
