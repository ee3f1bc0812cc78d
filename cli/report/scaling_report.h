// How the scaling measurement tells people what it does and finds: its
// header, one row per thread count with the median speed, the speed-up over
// one thread and the efficiency, how it ended, its progress line while it
// runs, and what its chart shows (its JSON is json_report's).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/engine/result.h"
#include "cli/engine/scaling_run.h"
#include "cli/report/chart.h"

namespace orv::cli {

// What runs where: program and version, processor, machine, kernel, the
// thread counts to measure and the passes at each.
std::string ScalingHeaderText(const ResultContext& context, const std::vector<int>& threadCounts);

// Threads, million iterations per second, speed-up, efficiency: one line for
// each complete run under a heading.
std::string ScalingTableText(const BenchmarkResult& result);

// The table, then how the measurement ended (stopped by a signal after how
// many of the thread counts) and the verdict.
std::string ScalingSummaryText(const BenchmarkResult& result, size_t threadCounts);

// The progress line: the thread count, the pass, the speed of the pass
// before at this count (left out while there is none).
std::string ScalingProgressText(const ScalingProgress& progress);

// A wrong scene's line, with the thread count it was seen at.
// "efficient cores", "performance cores' SMT siblings": what the threads
// take from the mark on.
std::string OrderMarkText(const OrderMark& mark);

std::string ScalingWrongSceneText(const WrongScene& wrongScene, int threads, const MachineFacts& machine = {});

// The chart of the thread counts measured in full: its title, legend and points.
ChartData ScalingChartData(const BenchmarkResult& result);

}  // namespace orv::cli
