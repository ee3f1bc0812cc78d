// orvmark stress: passes until the duration ends or a stop signal, every
// scene checked as it is rendered, each wrong one told at once with the rows
// and processors to blame; the summary, and the JSON asked for.
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli/command/commands.h"
#include "cli/command/duration.h"
#include "cli/command/kernel_option.h"
#include "cli/command/options.h"
#include "cli/command/outputs.h"
#include "cli/command/plan.h"
#include "cli/engine/stress_run.h"
#include "cli/host/exit_codes.h"
#include "cli/host/machine.h"
#include "cli/host/signals.h"
#include "cli/report/json_report.h"
#include "cli/report/progress.h"
#include "cli/report/stress_report.h"

namespace orv::cli {
namespace {

int StressCommand(const StressOptions& options, const std::string& version) {
  StressPlan plan;
  std::unique_ptr<PendingFile> jsonFile;
  try {
    plan = StressPlanOf(options, version);
    // The file must be known to be writable before the run.
    if (options.json && *options.json != "-") jsonFile = std::make_unique<PendingFile>(*options.json);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  ReadMachineBeforeRuns(plan.context, plan.processors);
  const bool jsonOnStdout = options.json && *options.json == "-";
  std::ostream& report = jsonOnStdout ? std::cerr : std::cout;
  report << StressHeaderText(plan.context, plan.processors) << std::flush;
  if (ReportLost()) return ExitReportLost;

  CatchStopSignals();
  ProgressLine progress(std::cerr, StderrIsTerminal());
  StressListener listener;
  listener.progress = [&progress](const StressProgress& p) {
    progress.Update(StressProgressText(p.elapsed, p.duration, p.passes, p.speed, p.errors));
  };
  listener.wrongScene = [&progress, &plan](const WrongScene& wrong) {
    progress.Note(WrongSceneText(wrong, plan.context.machine));
  };
  BenchmarkResult result = RunStress(plan, listener, StopFlag());
  // Ended by a signal, the summary comes at once: no clock after it.
  if (StopSignal() == 0) MeasureClockAfterRuns(result.context.machine, plan.processors);
  progress.Finish();
  result.stopSignal = StopSignal();
  ReleaseStopSignals();

  report << '\n' << StressSummaryText(result) << std::flush;
  if (ReportLost()) return ExitReportLost;
  const int delivered = DeliverJson(ResultJson(result), jsonOnStdout, jsonFile.get());
  // A wrong count is told by its exit code whatever failed after it.
  if (delivered != ExitValid && result.Valid()) return delivered;
  return LongRunExitCode(result);
}

}  // namespace

Command AddStressCommand(CLI::App& app, const std::string& version) {
  auto options = std::make_shared<StressOptions>();
  auto duration = std::make_shared<std::string>("10m");  // as typed, read once the line is parsed
  CLI::App* command = app.add_subcommand(
      "stress", "a stability test: passes until the duration ends, every scene checked against its known sum");
  command->add_option("--duration", *duration, "how long: whole hours, minutes and seconds (30s, 10m, 2h, 1h30m)")
      ->check(DurationText())
      ->capture_default_str();
  command->add_option("--kernel", options->kernel, KernelOptionHelp())->check(KernelNameCheck())->capture_default_str();
  command->add_option("--threads", options->threads, "workers (default: every logical processor this process may use)")
      ->transform(WholeNumberIn(1, MaxThreads));
  command->add_option("--json", options->json,
                      "also write the summary as JSON to FILE "
                      "(with -, to standard output, and the report to standard error)")
      ->check(FileNameError);
  return CommandAfterRunOptions(app, command, [options, duration, version] {
    std::string error;
    options->duration = *ParseDuration(*duration, error);  // checked while parsing
    return StressCommand(*options, version);
  });
}

}  // namespace orv::cli
