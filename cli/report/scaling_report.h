// How the scaling measurement tells its results: one row per thread count
// with the median speed, the speed-up over one thread and the efficiency, as
// a table for people and as JSON, and its progress line while it runs.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/engine/scaling_run.h"
#include "cli/report/stress_report.h"

namespace orv::cli {

// Fills speed, speedUp and efficiency of every row from its passSpeeds; the
// first row is the one-thread row the others are compared with.
void CompleteScalingRows(std::vector<ScalingRow>& rows);

// Threads, million iterations per second, speed-up, efficiency: one line each
// under a heading.
std::string ScalingTableText(const std::vector<ScalingRow>& rows);

// The progress line: the thread count, the pass, the speed of the pass
// before at this count (left out while there is none).
std::string ScalingProgressText(const ScalingProgress& progress);

// A wrong scene's line, with the thread count it was seen at.
std::string ScalingMismatchText(const SceneMismatch& mismatch, int threads);

struct ScalingSetup {
  ResultContext context;
  int processors = 0;  // the most threads measured
  int passes = 0;      // per thread count
};

// The context block, then the scaling measurement's own keys (docs/result-format.md).
nlohmann::ordered_json ScalingJson(const ScalingSetup& setup, const std::vector<ScalingRow>& rows,
                                   const std::vector<SceneMismatch>& mismatches, int stopSignal);

}  // namespace orv::cli
