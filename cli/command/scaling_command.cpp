/*
 * Measures speed at a rising set of thread counts on one kernel, then reports it as a table, an
 * optional chart and optional JSON. Whatever can be refused is settled first, in one try block, so
 * a bad kernel, chart name or output file ends the command before any timing. The header follows,
 * then RunScaling under caught stop signals, with progress on standard error. The finished result
 * feeds the table, the chart and the JSON in that order, and its validity and stop signal decide
 * the exit code.
 */
#include "cli/command/commands.h"

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/command/prelude.h"
#include "cli/engine/scaling_run.h"
#include "cli/host/output_file.h"
#include "cli/host/machine.h"
#include "cli/host/measured_clock.h"
#include "cli/host/processor_brand.h"
#include "cli/host/processor_budget.h"
#include "cli/host/signals.h"
#include "cli/report/chart.h"
#include "cli/report/json_report.h"
#include "cli/report/machine_report.h"
#include "cli/report/progress.h"
#include "cli/report/scaling_report.h"
#include "cli/report/text_format.h"

namespace orv::cli {

int ScalingCommand(const ScalingOptions& options, const std::string& version) {
  // These outlive the try block because the rest of the command uses them; its handler returns, so
  // past it the kernel is set.
  KernelId kernel;
  std::vector<int> processors;
  std::optional<ChartFormat> chartFormat;
  std::unique_ptr<PendingFile> chartFile;
  std::unique_ptr<PendingFile> jsonFile;
  size_t allowed = 0;
  std::optional<int> quotaProcessors;
  try {
    kernel = ChooseKernel(options.kernel);
    processors = AffinityProcessors();
    // Taken before the list is trimmed or given its -1, so the machine facts get the size of the
    // affinity mask, 0 without one.
    allowed = processors.size();
    const std::optional<CpuQuota> quota = ReadCpuQuota();
    if (quota) quotaProcessors = quota->Processors();
    // At most as many threads as the processor budget allows, each on a processor of its own.
    const int available = DefaultThreads(static_cast<int>(processors.size()), quota);
    // With 8 processors in the mask and 4 available, the first four stay and allowed remains 8.
    if (static_cast<int>(processors.size()) > available) processors.resize(static_cast<size_t>(available));
    if (processors.empty()) processors.push_back(-1);  // no affinity mask: one unbound worker
    if (options.chart) {
      chartFormat = ChartFormatOf(*options.chart);
      if (!chartFormat) throw std::runtime_error("the chart must be a .png or .svg file, not " + *options.chart);
      // One file cannot hold both; the one written last would win.
      if (options.json && *options.json != "-" && SameFileTarget(*options.json, *options.chart)) {
        throw std::runtime_error("--json and --chart name the same file: " + *options.chart);
      }
      chartFile = std::make_unique<PendingFile>(*options.chart);
    }
    // For "-" no file is made: jsonFile stays null and jsonOnStdout is true instead.
    if (options.json && *options.json != "-") jsonFile = std::make_unique<PendingFile>(*options.json);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  const bool jsonOnStdout = options.json && *options.json == "-";
  std::ostream& report = jsonOnStdout ? std::cerr : std::cout;
  const std::string brand = ProcessorBrand();
  // The machine, once, before the first timed pass; the clock of the first
  // processor the workers are bound to, before and after.
  const int clockProcessor = processors.empty() ? -1 : processors.front();
  MachineFacts machine = ReadMachine(clockProcessor, static_cast<int>(allowed), quotaProcessors, version);
  machine.instructionSet = FactsOf(kernel).unit;
  machine.measuredMhzBefore = MeasureClockMhz(clockProcessor);
  // Counted from the trimmed list, the one the plan gets; the stopped line below uses the same
  // total.
  const std::vector<int> counts = ScalingThreadCounts(static_cast<int>(processors.size()));
  report << "orvmark " << version << " scaling\n";
  report << "Processor:  " << brand << '\n';
  report << MachineLines(machine, 12);
  report << "Kernel:     " << KernelText(kernel) << '\n';
  report << "Threads:    " << ProcessorList(counts) << ", one a processor; speed the median of " << options.passes
         << (options.passes == 1 ? " pass" : " passes");
  if (options.warmup > 0) {
    report << " after " << Counted(static_cast<uint64_t>(options.warmup), "untimed pass", "untimed passes");
  }
  report << "\n\n"
         << std::flush;
  if (ReportLost()) return ExitReportLost;

  ScalingPlan plan;
  plan.kernel = kernel;
  plan.passes = options.passes;
  plan.warmup = options.warmup;
  plan.processors = processors;
  plan.fault = PlantedFaultOfOneRun();
  // From here until ReleaseStopSignals a stop signal is noted and read through StopFlag and
  // StopSignal, so a stopped run still reaches its report.
  CatchStopSignals();
  ProgressLine progress(std::cerr, StderrIsTerminal());
  ScalingListener listener;
  // Both callbacks hold progress by reference, so it must outlive RunScaling.
  listener.progress = [&progress](const ScalingProgress& p) { progress.Update(ScalingProgressText(p)); };
  listener.mismatch = [&progress](const SceneMismatch& m, int threads) {
    progress.Note(ScalingMismatchText(m, threads));
  };
  BenchmarkResult result = RunScaling(plan, listener, StopFlag());
  // Ended by a signal, the summary comes at once: no clock after it.
  if (StopSignal() == 0) machine.measuredMhzAfter = MeasureClockMhz(clockProcessor);
  CompleteScalingRuns(result.runs);
  progress.Finish();
  // Read after the closing clock measurement and before the release, so a signal that comes during
  // that measurement still marks the run as stopped.
  const int signal = StopSignal();
  ReleaseStopSignals();
  result.stopSignal = signal;
  result.context.command = "scaling";
  result.context.version = version;
  result.context.processor = brand;
  // Copied only now, once measuredMhzAfter is set; an earlier copy would lack it.
  result.context.machine = machine;
  result.context.kernel = kernel;
  result.context.threads = static_cast<int>(processors.size());
  result.context.passes = options.passes;
  result.context.warmupPasses = options.warmup;

  const std::vector<const RunRecord*> measured = result.CompleteRuns();
  report << ScalingTableText(result);
  if (signal) {
    report << "Stopped by " << SignalName(signal) << " after " << measured.size() << " of "
           << Counted(counts.size(), "thread count", "thread counts") << '\n';
  }
  const bool valid = result.Valid();
  const size_t wrong = result.WrongScenes().size();
  if (valid) {
    report << "Every count exact\n";
  } else {
    report << wrong << (wrong == 1 ? " wrong scene" : " wrong scenes") << ": WRONG COUNTS\n";
  }
  report << std::flush;
  if (ReportLost()) return ExitReportLost;

  if (chartFile) {
    ChartData chart;
    chart.title = "orvmark scaling: " + std::string(FactsOf(kernel).name) + " kernel, " + brand;
    chart.measuredLabel = "measured: median of " + std::to_string(options.passes) +
                          (options.passes == 1 ? " pass" : " passes");
    // Only complete runs become points: stopped after 2 of 4 thread counts, the chart shows two.
    for (const RunRecord* run : measured) chart.points.push_back({run->threads, run->speed});
    const std::optional<std::string> bytes = RenderChart(chart, *chartFormat);
    if (!bytes) {
      // A chart without points is no failure: the exit code is unchanged and chartFile is never
      // committed.
      std::cerr << "orvmark: no chart: no thread count was measured in full\n";
    } else {
      try {
        chartFile->Commit(*bytes);
      } catch (const std::runtime_error& e) {
        // A wrong count is told by its exit code whatever failed after it.
        Refuse(e.what());
        // With exact counts the command ends here, before the JSON is delivered; with wrong ones
        // it goes on and still delivers it.
        if (valid) return ExitRefused;
      }
    }
  }
  const int delivered = DeliverJson(ResultJson(result), jsonOnStdout, jsonFile.get());
  if (delivered != ExitValid && valid) return delivered;
  // A stopped run returns its signal's code even when every count it finished was exact.
  if (signal) return ExitCodeForSignal(signal);
  return valid ? ExitValid : ExitInvalid;
}

}  // namespace orv::cli
