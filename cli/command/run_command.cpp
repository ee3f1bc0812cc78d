// orvmark [run]: every processor's figure and, without --threads, the
// one-core figure, each over several timed runs; the report as they end, the
// summary, and the JSON, Markdown and CSV asked for.
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

#include "cli/command/commands.h"
#include "cli/command/duration.h"
#include "cli/command/kernel_option.h"
#include "cli/command/options.h"
#include "cli/command/outputs.h"
#include "cli/command/plan.h"
#include "cli/engine/run_series.h"
#include "cli/host/exit_codes.h"
#include "cli/host/machine.h"
#include "cli/report/json_report.h"
#include "cli/report/machine_report.h"
#include "cli/report/run_report.h"
#include "cli/report/table_report.h"

namespace orv::cli {
namespace {

int RunCommand(const RunOptions& options, const std::string& version) {
  RunPlan plan;
  std::unique_ptr<Outputs> outputs;
  try {
    plan = RunPlanOf(options, version);
    // The files must be known to be writable before the first run.
    outputs = std::make_unique<Outputs>(std::vector<Outputs::Request>{
        {"--json", options.json}, {"--markdown", options.markdown}, {"--csv", options.csv}});
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  ReadMachineBeforeRuns(plan.context, plan.processors);

  // With the JSON (or a table) on standard output, the report for people goes
  // to standard error. A report no one can read ends the runs: the reader is
  // gone or the device full.
  std::ostream& report = outputs->ToStdout() ? std::cerr : std::cout;
  RunListener listener;
  listener.started = [&](const BenchmarkResult& result) {
    PrintHeader(report, result, plan.oneCore);
    return !ReportLost();
  };
  // On a machine of several kinds each one-core figure's runs come under a
  // line naming its kind and processor.
  const bool kinds = plan.oneCoreTargets.size() > 1;
  listener.ended = [&](Series series, const std::string& kind, int run, const RunRecord& record) {
    if (series == Series::OneCore && kinds && run == 1) {
      for (const OneCoreTarget& target : plan.oneCoreTargets) {
        if (target.kind == kind) {
          report << "on " << OneCoreOfKindText(kind) << " (processor " << target.processor << "):\n";
        }
      }
    }
    PrintRun(report, series == Series::OneCore ? "one-core " : "run ", run, record);
    return !ReportLost();
  };
  BenchmarkResult result = RunSeries(plan, listener);
  if (ReportLost()) return ExitReportLost;
  MeasureClockAfterRuns(result.context.machine, plan.processors);
  PrintSummary(report, result);
  if (ReportLost()) return ExitReportLost;

  std::map<std::string, std::string> texts;
  if (outputs->Asked("--json")) texts["--json"] = ResultJson(result).dump(2) + "\n";
  if (outputs->Asked("--markdown")) texts["--markdown"] = RunMarkdown(result);
  if (outputs->Asked("--csv")) texts["--csv"] = RunCsv(result);
  const int delivered = outputs->Deliver(texts);
  if (delivered == ExitReportLost) return ExitReportLost;
  // A wrong count is told by its exit code whatever failed after it.
  if (result.Valid()) return delivered;
  std::cerr << "orvmark: " << InvalidRunText(result) << '\n';
  return ExitInvalid;
}

}  // namespace

Command AddRunCommand(CLI::App& app, const std::string& version) {
  auto options = std::make_shared<RunOptions>();
  // The options live on the program itself: `orvmark --threads 4` is a run.
  app.add_option("--kernel", options->kernel, KernelOptionHelp())->check(KernelNameCheck())->capture_default_str();
  app.add_option("--threads", options->threads,
                 "workers, for one figure (default: two figures, every logical processor this process may use "
                 "and one of them alone)")
      ->transform(WholeNumberIn(1, MaxThreads));
  app.add_option("--runs", options->runs, "timed runs")->transform(WholeNumberIn(1, MaxRuns))->capture_default_str();
  app.add_option("--passes", options->passes, "passes of the eight scenes a run")
      ->transform(WholeNumberIn(1, MaxPasses))
      ->capture_default_str();
  auto minTime = std::make_shared<std::string>();  // as typed, read once the line is parsed
  app.add_option("--min-time", *minTime,
                 "passes added until a run lasts at least this long: whole hours, minutes and seconds (1s, 30s, 2m); "
                 "the result gives the passes used")
      ->check(DurationText());
  app.add_option("--warmup", options->warmup, "untimed passes before the first timed run of each figure (0: none)")
      ->transform(WholeNumberIn(0, MaxPasses))
      ->capture_default_str();
  app.add_option("--json", options->json,
                 "also write the result as JSON to FILE "
                 "(with -, to standard output, and the report to standard error)")
      ->check(FileNameError);
  app.add_option("--markdown", options->markdown,
                 "also write the runs as a Markdown table to FILE (- : standard output)")
      ->check(FileNameError);
  app.add_option("--csv", options->csv, "also write the runs as CSV to FILE (- : standard output)")
      ->check(FileNameError);
  CLI::App* command = app.add_subcommand("run", "the benchmark (the same as no command)");
  command->fallthrough();
  const auto help = [&app, command] {
    return command->get_description() + "\nUsage: orvmark run [OPTIONS]\n" +
           CLI::Formatter().make_groups(&app, CLI::AppFormatMode::Normal) + "\n";
  };
  return {command, help, [options, minTime, version] {
            std::string error;
            if (!minTime->empty()) options->minTime = *ParseDuration(*minTime, error);  // checked while parsing
            return RunCommand(*options, version);
          }};
}

}  // namespace orv::cli
