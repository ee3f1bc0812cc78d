#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/cluster/cluster_commands.h"
#include "cli/cluster/cluster_report.h"
#include "cli/cluster/node.h"
#include "cli/command/outputs.h"
#include "cli/command/plan.h"
#include "cli/engine/stress_run.h"
#include "cli/host/exit_codes.h"
#include "cli/host/machine.h"
#include "cli/host/output_file.h"
#include "cli/host/signals.h"
#include "cli/report/progress.h"
#include "cli/report/stress_report.h"

namespace orv::cli {

int ClusterStressCommand(const World& world, const StressOptions& options, const std::string& version) {
  // What this rank runs, and (on rank 0) the file the JSON goes to; a refusal
  // on any rank is every rank's.
  StressPlan plan;
  std::unique_ptr<PendingFile> jsonFile;
  std::string refusal;
  try {
    plan = StressPlanOf(options, version);
    if (world.rank == 0 && options.json && *options.json != "-") {
      jsonFile = std::make_unique<PendingFile>(*options.json);
    }
  } catch (const std::runtime_error& e) {
    refusal = e.what();
  }
  if (AgreeOnInput(world, refusal) != ExitValid) return ExitRefused;
  // This rank's machine, as orvmark reads its own, before the first pass.
  ReadMachineBeforeRuns(plan.context, plan.processors);
  const NodeFacts node = NodeOf(world.host, plan.context.machine);
  const bool lead = world.rank == 0;
  const bool jsonOnStdout = options.json && *options.json == "-";
  std::ostream& report = jsonOnStdout ? std::cerr : std::cout;
  // Where every rank runs, under the header, before any work.
  const std::vector<std::string> placements =
      GatherTexts(RankPlacementText(world.rank, world.host, plan.processors, plan.context.threads),
                  "the ranks' processors");
  if (lead) {
    report << ClusterStressHeaderText(version, world.size, options.duration);
    for (const std::string& placement : placements) report << placement;
    report << std::flush;
  }

  ProgressLine progress(std::cerr, lead && StderrIsTerminal());
  // Rank 0 writes every wrong scene as it learns of it: its own at once,
  // another rank's after the scene it is rendering (it looks after each).
  std::vector<nlohmann::ordered_json> wrongScenes;
  std::vector<int> linesFrom(static_cast<size_t>(world.size), 0);
  const auto tell = [&](const nlohmann::ordered_json& wrong) {
    wrongScenes.push_back(wrong);
    progress.Note(RankWrongSceneText(wrong));
  };
  const auto takeArrived = [&] {
    int from = 0;
    while (const std::optional<std::string> line = TakeArrivedLine(from)) {
      ++linesFrom[static_cast<size_t>(from)];
      tell(nlohmann::ordered_json::parse(*line));
    }
  };
  StressListener listener;
  listener.progress = [&](const StressProgress& p) {
    if (!lead) return;
    takeArrived();
    progress.Update(StressProgressText(p.elapsed, p.duration, p.passes, p.speed, p.errors));
  };
  listener.wrongScene = [&](const WrongScene& m) {
    const nlohmann::ordered_json wrong = RankWrongSceneJson(world.rank, node, m);
    if (lead) {
      tell(wrong);
    } else {
      SendLineToFirst(wrong.dump());
    }
  };
  CatchStopSignals();
  MeetAll("the start of the stress test");
  BenchmarkResult result = RunStress(plan, listener, StopFlag());
  // Ended by a signal, the summary comes at once: no clock after it.
  if (StopSignal() == 0) MeasureClockAfterRuns(result.context.machine, plan.processors);
  progress.Finish();
  result.stopSignal = StopSignal();
  ReleaseStopSignals();

  // How it ended on every rank, known to all; rank 0 reads every rank's own
  // summary, and every wrong scene not yet arrived.
  const int stopSignal = LargestOfAll(result.stopSignal, "the end of the stress test");
  const bool valid = AllTrue(result.Valid(), "the check of every rank's counts");
  const std::vector<std::string> texts =
      GatherTexts(RankJson(world.rank, world.host, result).dump(), "the ranks' summaries");
  int exitCode = stopSignal ? ExitCodeForSignal(stopSignal) : valid ? ExitValid : ExitInvalid;
  if (lead) {
    const std::vector<nlohmann::ordered_json> documents = ParsedDocuments(texts);
    std::vector<RankRow> rows;
    for (const nlohmann::ordered_json& document : documents) rows.push_back(RankRowOf(document));
    for (int r = 1; r < world.size; ++r) {
      while (linesFrom[static_cast<size_t>(r)] < rows[static_cast<size_t>(r)].errors) {
        ++linesFrom[static_cast<size_t>(r)];
        tell(nlohmann::ordered_json::parse(ReceiveLineFrom(r, "a wrong scene")));
      }
    }
    report << ClusterStressSummaryText(options.duration, stopSignal, rows, wrongScenes.size(), valid) << std::flush;
    const int delivered =
        DeliverJson(ClusterStressJson(version, stopSignal, wrongScenes, documents), jsonOnStdout, jsonFile.get());
    if (delivered != ExitValid && valid && !stopSignal) exitCode = delivered;
  }
  return LargestOfAll(exitCode, "the exit code");
}

}  // namespace orv::cli
