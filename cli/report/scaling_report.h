// The scaling measurement's plan and results: the thread counts it runs at,
// one row per count with the median speed, the speed-up over one thread and
// the efficiency, as a table for people and as JSON.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/report/stress_report.h"

namespace orv::cli {

// 1, 2, 4, ... below processors, then processors itself: 1, 2, 4, 8, 15 for 15.
std::vector<int> ScalingThreadCounts(int processors);

struct ScalingRow {
  int threads = 0;
  std::vector<double> passSpeeds;  // million iterations per second, one per pass
  double speed = 0;                // their median
  double speedUp = 0;              // speed over the one-thread row's
  double efficiency = 0;           // speedUp over threads, 1.0 for perfect scaling
};

// Fills speed, speedUp and efficiency of every row from its passSpeeds; the
// first row is the one-thread row the others are compared with.
void CompleteScalingRows(std::vector<ScalingRow>& rows);

// Threads, million iterations per second, speed-up, efficiency: one line each
// under a heading.
std::string ScalingTableText(const std::vector<ScalingRow>& rows);

struct ScalingSetup {
  std::string version;
  std::string processor;  // its brand
  std::string kernel;
  int processors = 0;  // the most threads measured
  int passes = 0;      // per thread count
};

// Keys, in this order: program, version, processor, command, kernel,
// processors, passes_per_count, stopped_by ("SIGINT", "SIGTERM", null),
// valid, rows [{threads, million_iterations_per_second (the median),
// speed_up, efficiency, pass_speeds}], mismatches (as MismatchesJson).
nlohmann::ordered_json ScalingJson(const ScalingSetup& setup, const std::vector<ScalingRow>& rows,
                                   const std::vector<SceneMismatch>& mismatches, int stopSignal);

}  // namespace orv::cli
