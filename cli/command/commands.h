// What orvmark's commands do, from parsed options to exit code: run (the
// timed runs), info, stress, scaling and compare, one file each in
// cli/command/.
#pragma once

#include <string>

#include "cli/command/options.h"
#include "cli/host/exit_codes.h"

namespace orv::cli {

// The timed runs, their reports and the JSON. ProcessorInstructionSets must
// be filled.
int RunCommand(const RunOptions& options, const std::string& version);

// The processor, the kernels it can run, the processors this process may use.
int InfoCommand(const std::string& version);

// Passes until the duration ends or SIGINT/SIGTERM/SIGHUP, each scene
// checked; the summary on standard output (standard error with --json -).
// Exit code 0, 1 if a count was wrong, 130/143/129 when stopped by
// SIGINT/SIGTERM/SIGHUP, 2 for bad input.
int StressCommand(const StressOptions& options, const std::string& version);

// The passes at 1, 2, 4, ... threads and at every processor, the table, the
// chart and the JSON. Exit codes as for stress.
int ScalingCommand(const ScalingOptions& options, const std::string& version);

// Results read back from their JSON, each against the first, on standard
// output (standard error with an output on standard output), and as JSON,
// Markdown and CSV. Exit code 0, 2 for a result that cannot be read (the
// file and the reason on standard error, nothing else written) or a file
// that cannot be written.
int CompareCommand(const CompareOptions& options, const std::string& version);

}  // namespace orv::cli
