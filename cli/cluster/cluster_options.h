// The command line of orvmark-mpi, the same on every rank:
//
//   orvmark-mpi run [--kernel NAME] [--threads N] [--runs R] [--passes P] [--warmup P] [--json FILE]
//                   [--timeout D]
//   orvmark-mpi stress [--duration D] [--kernel NAME] [--threads N] [--json FILE] [--timeout D]
//   orvmark-mpi --help | --version
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "cli/command/options.h"

namespace orv::cli {

enum class ClusterCommand { Run, Stress };

struct ClusterCommandLine {
  // As ParsedCommandLine: help or version (0, text for standard output) or
  // a bad command line (2, one line without the program's name).
  std::optional<int> exitCode;
  std::string output;
  std::string error;
  ClusterCommand command = ClusterCommand::Run;
  RunOptions run;
  StressOptions stress;
  // How long a rank waits for the others at any meeting before it ends the job.
  std::chrono::seconds timeout{600};
};

ClusterCommandLine ParseClusterCommandLine(int argc, const char* const* argv, const std::string& version);

}  // namespace orv::cli
