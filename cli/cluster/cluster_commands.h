// What orvmark-mpi's commands do on every rank, from parsed options to exit
// code, the same code on every rank: run (the timed runs of every rank at
// once and the cluster's figure) and stress (the stability test on every
// rank at once). Rank 0 alone writes the report and the JSON.
#pragma once

#include <string>

#include "cli/cluster/world.h"
#include "cli/command/options.h"

namespace orv::cli {

// Every rank says whether it refuses its input (refusal: the reason, or "").
// Where any rank does, rank 0 writes one line ("orvmark-mpi: REASON", naming
// the rank and its host unless every rank refused) and every rank gets
// ExitRefused; else ExitValid.
int AgreeOnInput(const World& world, const std::string& refusal);

// The timed runs. Exit code 0, 1 if a count was wrong on any rank, 2 for bad input.
int ClusterRunCommand(const World& world, const RunOptions& options, const std::string& version);

// The stress test. Exit code 0, 1 if any rank found a wrong scene, 130/143
// when the launcher passed on SIGINT/SIGTERM, 2 for bad input.
int ClusterStressCommand(const World& world, const StressOptions& options, const std::string& version);

}  // namespace orv::cli
