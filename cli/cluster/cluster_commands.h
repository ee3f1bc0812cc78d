// What orvmark-mpi's commands do on every rank, from parsed options to exit
// code, the same code on every rank: run (the timed runs of every rank at
// once and the cluster's figure) and stress (the stability test on every
// rank at once). Rank 0 alone writes the report and the JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cluster/cluster_options.h"
#include "cli/cluster/world.h"
#include "cli/command/options.h"

namespace orv::cli {

// Every rank says whether it refuses its input (refusal: the reason, or "").
// Where any rank does, rank 0 writes one line ("orvmark-mpi: REASON", naming
// the rank and its host unless every rank refused) and every rank gets
// ExitRefused; else ExitValid.
int AgreeOnInput(const World& world, const std::string& refusal);

// The work a rank's command line asks for, as far as every rank must do the
// same: the command and what changes each rank's share (the kernel named,
// the runs, passes and warm-up, the duration). "--kernel auto" is the same
// on every rank though each rank chooses its own; the threads, the JSON file
// and the time-out may differ. A record of plain numbers, the same layout on
// every rank (one program, one build).
struct ClusterWork {
  int32_t command = 0;  // 0 help or version, 1 run, 2 stress
  int32_t kernel = 0;   // the kernel's index in KernelNames()
  int32_t runs = 0;
  int32_t passes = 0;
  int32_t warmup = 0;
  int32_t unused = 0;
  int64_t durationSeconds = 0;
};

// The work of a command line that parsed (help, version or a command).
ClusterWork WorkOf(const ClusterCommandLine& parsed);

// "" where every rank's work is rank 0's (ranks in rank order); else what
// differs, rank 0's beside the others': "not the same work on every rank:
// ranks 1-2 have --passes 3 where rank 0 has --passes 2".
std::string WorkDisagreementText(const std::vector<ClusterWork>& ranks);

// Every rank tells rank 0 its work, before any of it. Where one differs from
// rank 0's, rank 0 writes the line of WorkDisagreementText and every rank
// gets ExitRefused; else ExitValid.
int AgreeOnWork(const World& world, const ClusterWork& mine);

// The timed runs. Exit code 0, 1 if a count was wrong on any rank, 2 for bad input.
int ClusterRunCommand(const World& world, const RunOptions& options, const std::string& version);

// The stress test. Exit code 0, 1 if any rank found a wrong scene, 130/143
// when the launcher passed on SIGINT/SIGTERM, 2 for bad input.
int ClusterStressCommand(const World& world, const StressOptions& options, const std::string& version);

}  // namespace orv::cli
