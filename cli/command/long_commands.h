// orvmark's long runs, from parsed options to exit code: the stress test and
// the scaling measurement.
#pragma once

#include <string>

#include "cli/command/options.h"

namespace orv::cli {

// Passes until the duration ends or SIGINT/SIGTERM, each scene checked; the
// summary on standard output (standard error with --json -). Exit code 0,
// 1 if a count was wrong, 130/143 when stopped by SIGINT/SIGTERM, 2 for bad
// input.
int StressCommand(const StressOptions& options, const std::string& version);

// The passes at 1, 2, 4, ... threads and at every processor, the table, the
// chart and the JSON. Exit codes as for stress.
int ScalingCommand(const ScalingOptions& options, const std::string& version);

}  // namespace orv::cli
