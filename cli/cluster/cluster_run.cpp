#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/cluster/cluster_commands.h"
#include "cli/cluster/cluster_report.h"
#include "cli/cluster/node.h"
#include "cli/command/prelude.h"
#include "cli/engine/planted_fault.h"
#include "cli/engine/run_engine.h"
#include "cli/engine/timed_run.h"
#include "cli/host/exit_codes.h"
#include "cli/host/output_file.h"
#include "cli/report/console_report.h"
#include "cli/report/statistics.h"
#include "cli/report/text_format.h"

namespace orv::cli {

int ClusterRunCommand(const World& world, const RunOptions& options, const std::string& version) {
  // What this rank runs, and (on rank 0) the file the JSON goes to; a refusal
  // on any rank is every rank's.
  BenchmarkResult result{};
  std::vector<int> processors;
  std::unique_ptr<PendingFile> jsonFile;
  std::string refusal;
  try {
    processors = SettleRunContext(options, result.context);
    if (world.rank == 0 && options.json && *options.json != "-") {
      jsonFile = std::make_unique<PendingFile>(*options.json);
    }
  } catch (const std::runtime_error& e) {
    refusal = e.what();
  }
  if (AgreeOnInput(world, refusal) != ExitValid) return ExitRefused;
  result.context.command = "run";
  result.context.version = version;
  // This rank's machine, as orvmark reads its own, before the first run.
  result.context.machine =
      MachineBeforeRuns(processors, result.context.quotaProcessors, result.context.kernel, version);
  result.context.processor = result.context.machine.brand;

  const bool lead = world.rank == 0;
  const bool jsonOnStdout = options.json && *options.json == "-";
  std::ostream& report = jsonOnStdout ? std::cerr : std::cout;
  if (lead) {
    report << "orvmark-mpi " << version << ": " << world.size << " rank" << (world.size == 1 ? "" : "s") << ", "
           << options.runs << " run" << (options.runs == 1 ? "" : "s") << " of " << options.passes << " pass"
           << (options.passes == 1 ? "" : "es") << " of the eight scenes on every rank";
    if (options.warmup > 0) {
      report << ", after " << Counted(static_cast<uint64_t>(options.warmup), "untimed pass", "untimed passes");
    }
    report << '\n' << std::flush;
  }
  const std::optional<PlantedFault> planted = PlantedFaultOfThisBuild();

  EngineSetup setup;
  setup.kernel = result.context.kernel;
  setup.threads = result.context.threads;
  setup.processors = processors;
  std::vector<ClusterRunRecord> clusterRuns;
  for (int run = 1; run <= options.runs; ++run) {
    setup.fault.reset();
    if (planted && planted->run == run) setup.fault = planted->row;
    // Fresh workers for every run, started and bound before the ranks meet.
    RunEngine engine(setup);
    ResultContext& context = result.context;
    context.threadsStarted = run == 1 ? engine.Threads() : std::min(context.threadsStarted, engine.Threads());
    if (run == 1) context.usedProcessors = engine.DistinctProcessors();
    // The warm-up on each rank by itself, before the ranks first meet to start.
    if (run == 1) WarmUp(engine, options.warmup);
    // Every rank starts together; its time runs from there to its last scene.
    const std::string start = "the start of run " + std::to_string(run);
    MeetAll(start.c_str());
    const double started = WorldTime();
    const TimedRun timed = MeasureRun(engine, options.passes);
    const double seconds = WorldTime() - started;
    RunRecord record =
        TimedRecord(engine.Threads(), std::chrono::nanoseconds(timed.nanoseconds), timed.sums.Iterations());
    record.mismatches = CheckRun(context.kernel, timed.sums);
    const RankRunFigures mine{seconds, record.speed, record.iterations, record.Valid() ? 1 : 0, 0};
    result.runs.push_back(std::move(record));
    // Rank 0 learns every rank's figures once all have ended the run.
    const std::string end = "the end of run " + std::to_string(run);
    const std::vector<std::byte> gathered = GatherBytes(&mine, sizeof mine, end.c_str());
    if (lead) {
      std::vector<RankRunFigures> ranks(static_cast<size_t>(world.size));
      std::memcpy(ranks.data(), gathered.data(), gathered.size());
      clusterRuns.push_back(ClusterRunOf(ranks));
      report << ClusterRunText(run, clusterRuns.back()) << std::flush;
    }
  }

  MeasureClockAfterRuns(result.context.machine, processors);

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
    std::vector<double> speeds;
    std::vector<double> sums;
    for (const ClusterRunRecord& run : clusterRuns) {
      speeds.push_back(run.speed);
      sums.push_back(run.sumOfRankSpeeds);
    }
    char line[256];
    std::snprintf(line, sizeof line, "\nCluster:  median %.1f M iterations/s; the ranks' own figures add up to %.1f\n",
                  Median(speeds), Median(sums));
    report << line << "\nRanks, slowest first:\n" << RunTableText(rows) << '\n';
    // The first wrong sum of each rank that had one.
    for (const nlohmann::ordered_json& d : documents) {
      for (const auto& run : d.at("runs")) {
        if (run.at("valid").get<bool>()) continue;
        const auto& wrong = run.at("mismatches");
        auto shown = std::find_if(wrong.begin(), wrong.end(), [](const auto& m) { return !m.at("scene").is_null(); });
        if (shown == wrong.end()) shown = wrong.begin();
        const Mismatch m{(*shown).at("pass").get<int>(),
                         (*shown).at("scene").is_null() ? Mismatch::AllScenes : (*shown).at("scene").get<int>(),
                         (*shown).at("expected").get<uint32_t>(), (*shown).at("got").get<uint32_t>()};
        const NodeFacts facts = NodeOfDocument(d);
        report << "wrong count on rank " << d.at("rank").get<int>() << " on " << facts.host << " (" << facts.processor
               << "): " << Describe(m) << '\n';
        break;
      }
    }
    report << (valid ? "Result:   every count exact on every rank\n" : "Result:   WRONG COUNTS\n") << std::flush;
    const int delivered =
        DeliverJson(ClusterRunJson(version, clusterRuns, rows, documents), jsonOnStdout, jsonFile.get());
    // A wrong count is told by its exit code whatever failed after it.
    if (delivered != ExitValid && valid) exitCode = delivered;
  }
  // Every rank ends with the same code.
  return LargestOfAll(exitCode, "the exit code");
}

}  // namespace orv::cli
