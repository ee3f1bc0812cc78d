// orvmark scaling: the same passes at 1, 2, 4, ... threads and at every
// processor, one worker a processor, every scene checked; the table, and the
// chart, JSON, Markdown and CSV asked for.
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

#include "cli/command/commands.h"
#include "cli/command/kernel_option.h"
#include "cli/command/options.h"
#include "cli/command/outputs.h"
#include "cli/command/plan.h"
#include "cli/engine/scaling_run.h"
#include "cli/host/exit_codes.h"
#include "cli/host/machine.h"
#include "cli/host/signals.h"
#include "cli/report/chart.h"
#include "cli/report/json_report.h"
#include "cli/report/progress.h"
#include "cli/report/scaling_report.h"
#include "cli/report/table_report.h"

namespace orv::cli {
namespace {

// Runs the measurement from plan to exit code. Refusals come first, before the machine is read or
// a pass is run; the report and the files follow the measurement, and a lost report ends the
// command with no file written.
int ScalingCommand(const ScalingOptions& options, const std::string& version) {
  ScalingPlan plan;
  std::unique_ptr<Outputs> outputs;
  try {
    plan = ScalingPlanOf(options, version);
    // The pending files are made here so that an unwritable target is refused now and not after a
    // long measurement.
    outputs = std::make_unique<Outputs>(std::vector<Outputs::Request>{{"--json", options.json},
                                                                      {"--markdown", options.markdown},
                                                                      {"--csv", options.csv},
                                                                      {"--chart", options.chart}});
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  ReadMachineBeforeRuns(plan.context, plan.processors);
  std::ostream& report = outputs->ToStdout() ? std::cerr : std::cout;
  const std::vector<int> counts = ScalingThreadCounts(plan.context.threads, plan.context.orderMarks);
  report << ScalingHeaderText(plan.context, counts) << std::flush;
  // Checked before measuring, so no passes are spent on a report that can no longer be written.
  if (ReportLost()) return ExitReportLost;

  // From here to ReleaseStopSignals a stop signal is recorded instead of ending the process, which
  // lets a stopped run still print its summary and write its files.
  CatchStopSignals();
  // Progress goes to standard error even when the report is on standard output, so a redirected
  // report holds none of it.
  ProgressLine progress(std::cerr, StderrIsTerminal());
  ScalingListener listener;
  // Each thread count's first pass is a step: a line of its own in a log.
  listener.progress = [&progress](const ScalingProgress& p) {
    if (p.pass == 1) {
      progress.Step(ScalingProgressText(p));
    } else {
      progress.Update(ScalingProgressText(p));
    }
  };
  listener.wrongScene = [&progress, &plan](const WrongScene& wrong, int threads) {
    progress.Note(ScalingWrongSceneText(wrong, threads, plan.context.machine));
  };
  // The run is handed the stop flag, so it can end early with the thread counts measured so far.
  BenchmarkResult result = RunScaling(plan, listener, StopFlag());
  // Ended by a signal, the summary comes at once: no clock after it.
  if (StopSignal() == 0) MeasureClockAfterRuns(result.context.machine, plan.processors);
  progress.Finish();
  // Read after the clock measurement and before the handlers are released, so a signal that came
  // during that measurement also reaches the summary and the exit code.
  result.stopSignal = StopSignal();
  ReleaseStopSignals();

  // The number of counts planned goes along with the result, since a stopped run may hold fewer.
  report << ScalingSummaryText(result, counts.size()) << std::flush;
  if (ReportLost()) return ExitReportLost;

  std::map<std::string, std::string> texts;
  if (options.chart) {
    // The format comes from the file name. Dereferencing it relies on ChartFile having accepted
    // that name while the line was parsed.
    const std::optional<std::string> bytes = RenderChart(ScalingChartData(result), *ChartFormatOf(*options.chart));
    if (!bytes) {
      // With no text under --chart, Deliver drops that pending file and writes the others; the
      // exit code does not change for it.
      std::cerr << "orvmark: no chart: no thread count was measured in full\n";
    } else {
      texts["--chart"] = *bytes;
    }
  }
  if (outputs->Asked("--json")) texts["--json"] = ResultJson(result).dump(2) + "\n";
  if (outputs->Asked("--markdown")) texts["--markdown"] = ScalingMarkdown(result);
  if (outputs->Asked("--csv")) texts["--csv"] = ScalingCsv(result);
  const int delivered = outputs->Deliver(texts);
  // A wrong count is told by its exit code whatever failed after it.
  if (delivered != ExitValid && result.Valid()) return delivered;
  return LongRunExitCode(result);
}

}  // namespace

Command AddScalingCommand(CLI::App& app, const std::string& version) {
  // Shared because CLI11 keeps references to these fields and fills them after this function has
  // returned; the callback's copy of the pointer keeps them alive until the command runs.
  auto options = std::make_shared<ScalingOptions>();
  CLI::App* command =
      app.add_subcommand("scaling", "speed at 1, 2, 4, ... threads and at every processor, as a table and a chart");
  command->add_option("--kernel", options->kernel, KernelOptionHelp())->check(KernelNameCheck())->capture_default_str();
  command->add_option("--passes", options->passes, "passes at each thread count; the speed is their median")
      ->transform(WholeNumberIn(1, MaxScalingPasses))
      ->capture_default_str();
  // Zero is allowed here, unlike for --passes, where at least one pass is needed to have a median.
  command
      ->add_option("--warmup", options->warmup,
                   "untimed passes before those measured at each thread count (0: none)")
      ->transform(WholeNumberIn(0, MaxScalingPasses))
      ->capture_default_str();
  // The help offers PNG only when ChartFormatUnavailable gives no reason against it, so it agrees
  // with what this build can write.
  command->add_option("--chart", options->chart,
                      ChartFormatUnavailable(ChartFormat::Png).empty()
                          ? "draw speed against threads into FILE.png or FILE.svg"
                          : "draw speed against threads into FILE.svg (this build writes no PNG)")
      ->check(ChartFile());
  // The check looks at one name at a time. Two options naming the same file, or both given as -,
  // are refused later, when ScalingCommand builds its Outputs.
  command->add_option("--json", options->json,
                      "also write the table as JSON to FILE "
                      "(with -, to standard output, and the report to standard error)")
      ->check(FileNameError);
  command
      ->add_option("--markdown", options->markdown, "also write the table as Markdown to FILE (- : standard output)")
      ->check(FileNameError);
  command->add_option("--csv", options->csv, "also write the table as CSV to FILE (- : standard output)")
      ->check(FileNameError);
  return CommandAfterRunOptions(app, command, [options, version] { return ScalingCommand(*options, version); });
}

}  // namespace orv::cli
