// orvmark-mpi: orvmark's benchmark and stability test on every rank of an MPI
// job at once, one rank a node (or a NUMA node), each on the processors of its
// own affinity mask. Rank 0 writes the cluster's figure and the table of
// ranks, or every wrong scene named by rank, host and processor, and the
// JSON. Every rank ends with the same exit code: 0 valid, 1 a wrong count on
// any rank, 2 bad input on any rank, ranks given different work (or a rank
// that did not answer in time), 130/143/129 when a stress test was stopped by
// SIGINT/SIGTERM/SIGHUP.
#include <exception>
#include <iostream>

#include "cli/cluster/cluster_commands.h"
#include "cli/cluster/cluster_options.h"
#include "cli/cluster/world.h"
#include "cli/engine/persistent_workers.h"
#include "cli/host/exit_codes.h"
#include "cli/host/standard_streams.h"
#include "core/instruction_sets.h"

int main(int argc, char** argv) {
  using namespace orv;
  using namespace orv::cli;
  // A file opened later must not take a closed standard descriptor.
  OpenStandardDescriptors();
  IgnoreBrokenPipes();
  KeepStandardOutputErrors();
  // The job's ranks, before anything else is asked of MPI.
  const World world = JoinWorld(&argc, &argv);
  // What was asked for, read on every rank.
  const ClusterCommandLine parsed = ParseClusterCommandLine(argc, argv, ORVMARK_VERSION);
  SetMeetingLimit(parsed.timeout);
  int exitCode = ExitValid;
  try {
    // A refusal on any rank is every rank's, told once by rank 0.
    exitCode = AgreeOnInput(world, parsed.exitCode == ExitRefused ? parsed.error : "");
    // Every rank was given the same work, or none does any.
    if (exitCode == ExitValid) exitCode = AgreeOnWork(world, WorkOf(parsed));
  } catch (const std::exception& e) {
    AbortWorld(e.what(), ExitRefused);
  }
  // Help or the version, from rank 0; or the refusal, told already.
  if (exitCode != ExitValid || parsed.exitCode) {
    if (exitCode == ExitValid && world.rank == 0) std::cout << parsed.output << std::flush;
    LeaveWorld();
    return exitCode;
  }
  // What the processor can run, asked once, before any worker exists.
  InitInstructionSets();
  try {
    if (parsed.command == ClusterCommand::Stress) {
      exitCode = ClusterStressCommand(world, parsed.stress, ORVMARK_VERSION);
    } else {
      exitCode = ClusterRunCommand(world, parsed.run, ORVMARK_VERSION);
    }
  } catch (const NoWorkerStarted& e) {
    AbortWorld(e.what(), ExitInvalid);
  } catch (const std::exception& e) {
    AbortWorld(e.what(), ExitRefused);
  }
  LeaveWorld();
  return exitCode;
}
