// orvmark-mpi run: the run series of every rank at once (cli/engine/run_series.h),
// the ranks meeting before each timed run and each timed on the job's own
// clock from there; rank 0 makes the cluster's figure of every run, then the
// table of ranks and the JSON.
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli/cluster/cluster_commands.h"
#include "cli/cluster/cluster_report.h"
#include "cli/cluster/node.h"
#include "cli/command/outputs.h"
#include "cli/command/plan.h"
#include "cli/engine/run_series.h"
#include "cli/host/exit_codes.h"
#include "cli/host/machine.h"
#include "cli/host/output_file.h"

namespace orv::cli {

int ClusterRunCommand(const World& world, const RunOptions& options, const std::string& version) {
  // What this rank runs, and (on rank 0) the file the JSON goes to; a refusal
  // on any rank is every rank's.
  RunPlan plan;
  std::unique_ptr<PendingFile> jsonFile;
  std::string refusal;
  try {
    plan = RunPlanOf(options, version);
    plan.oneCore = false;  // a cluster's figure is of every processor of every rank
    if (world.rank == 0 && options.json && *options.json != "-") {
      jsonFile = std::make_unique<PendingFile>(*options.json);
    }
  } catch (const std::runtime_error& e) {
    refusal = e.what();
  }
  if (AgreeOnInput(world, refusal) != ExitValid) return ExitRefused;
  // This rank's machine, as orvmark reads its own, before the first run.
  ReadMachineBeforeRuns(plan.context, plan.processors);

  const bool lead = world.rank == 0;
  const bool jsonOnStdout = options.json && *options.json == "-";
  std::ostream& report = jsonOnStdout ? std::cerr : std::cout;
  // Where every rank runs, under the header, before any work.
  const std::vector<std::string> placements =
      GatherTexts(RankPlacementText(world.rank, world.host, plan.processors, plan.context.threads),
                  "the ranks' processors");
  if (lead) {
    report << ClusterRunHeaderText(version, world.size, plan.runs, plan.context.passes, plan.context.warmupPasses);
    for (const std::string& placement : placements) report << placement;
    report << std::flush;
  }

  // Fresh workers for every run, started and bound before the ranks meet;
  // the warm-up on each rank by itself, before the ranks first meet.
  std::vector<ClusterRunRecord> clusterRuns;
  double seconds = 0;  // of the run just timed, from the meeting to this rank's last scene
  RunListener listener;
  listener.timedRun = [&seconds](int run, const std::function<void()>& measure) {
    // Every rank starts together; its time runs from there to its last scene.
    MeetAll(("the start of run " + std::to_string(run)).c_str());
    const double started = WorldTime();
    measure();
    seconds = WorldTime() - started;
  };
  listener.ended = [&](Series, const std::string&, int run, const RunRecord& record) {
    // Rank 0 learns every rank's figures once all have ended the run.
    const RankRunFigures mine{seconds, record.speed, record.iterations, record.Valid() ? 1 : 0, 0};
    const std::vector<std::byte> gathered =
        GatherBytes(&mine, sizeof mine, ("the end of run " + std::to_string(run)).c_str());
    if (lead) {
      std::vector<RankRunFigures> ranks(static_cast<size_t>(world.size));
      std::memcpy(ranks.data(), gathered.data(), gathered.size());
      clusterRuns.push_back(ClusterRunOf(ranks));
      report << ClusterRunText(run, clusterRuns.back()) << std::flush;
    }
    return true;
  };
  BenchmarkResult result = RunSeries(plan, listener);
  MeasureClockAfterRuns(result.context.machine, plan.processors);

  // Whether every count on every rank was right, known to all; rank 0 reads
  // every rank's own result.
  const bool valid = AllTrue(result.Valid(), "the check of every rank's counts");
  const std::vector<std::string> texts =
      GatherTexts(RankJson(world.rank, world.host, result).dump(), "the ranks' results");
  int exitCode = valid ? ExitValid : ExitInvalid;
  if (lead) {
    const std::vector<nlohmann::ordered_json> documents = ParsedDocuments(texts);
    std::vector<RankRow> rows;
    for (const nlohmann::ordered_json& document : documents) rows.push_back(RankRowOf(document));
    rows = SlowestFirst(std::move(rows));
    report << ClusterRunSummaryText(clusterRuns, rows, documents, valid) << std::flush;
    const int delivered =
        DeliverJson(ClusterRunJson(version, clusterRuns, rows, documents), jsonOnStdout, jsonFile.get());
    // A wrong count is told by its exit code whatever failed after it.
    if (delivered != ExitValid && valid) exitCode = delivered;
  }
  // Every rank ends with the same code.
  return LargestOfAll(exitCode, "the exit code");
}

}  // namespace orv::cli
