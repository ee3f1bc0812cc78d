#include "cli/command/commands.h"

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/command/prelude.h"
#include "cli/engine/stress_run.h"
#include "cli/host/output_file.h"
#include "cli/host/machine.h"
#include "cli/host/measured_clock.h"
#include "cli/host/processor_brand.h"
#include "cli/host/processor_budget.h"
#include "cli/host/signals.h"
#include "cli/report/duration.h"
#include "cli/report/json_report.h"
#include "cli/report/machine_report.h"
#include "cli/report/progress.h"
#include "cli/report/stress_report.h"

namespace orv::cli {

int StressCommand(const StressOptions& options, const std::string& version) {
  KernelId kernel;
  std::vector<int> processors;
  int threads = 0;
  std::unique_ptr<PendingFile> jsonFile;
  size_t allowed = 0;
  std::optional<int> quotaProcessors;
  try {
    kernel = ChooseKernel(options.kernel);
    processors = AffinityProcessors();
    allowed = processors.size();
    const std::optional<CpuQuota> quota = ReadCpuQuota();
    if (quota) quotaProcessors = quota->Processors();
    threads = options.threads.value_or(DefaultThreads(static_cast<int>(processors.size()), quota));
    // The file must be known to be writable before the run.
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
  report << "orvmark " << version << " stress test\n";
  report << "Processor:  " << brand << '\n';
  report << MachineLines(machine, 12);
  report << "Kernel:     " << KernelText(kernel) << '\n';
  // Worker i runs on processors[i % size].
  std::vector<int> used = processors;
  if (static_cast<int>(used.size()) > threads) used.resize(static_cast<size_t>(threads));
  report << "Threads:    " << threads << " on processor" << (used.size() == 1 ? " " : "s ") << ProcessorList(used)
         << '\n';
  report << "Duration:   " << ClockText(options.duration) << ", every scene checked; Ctrl-C ends it early\n"
         << std::flush;
  if (ReportLost()) return ExitReportLost;

  StressPlan plan;
  plan.kernel = kernel;
  plan.threads = threads;
  plan.processors = processors;
  plan.duration = options.duration;
  plan.fault = PlantedFaultOfOneRun();
  CatchStopSignals();
  ProgressLine progress(std::cerr, StderrIsTerminal());
  StressListener listener;
  listener.progress = [&progress](const StressProgress& p) {
    progress.Update(StressProgressText(p.elapsed, p.duration, p.passes, p.speed, p.errors));
  };
  listener.mismatch = [&progress](const SceneMismatch& m) { progress.Note(MismatchText(m)); };
  BenchmarkResult result = RunStress(plan, listener, StopFlag());
  machine.measuredMhzAfter = MeasureClockMhz(clockProcessor);
  progress.Finish();
  result.stopSignal = StopSignal();
  ReleaseStopSignals();

  result.context.command = "stress";
  result.context.version = version;
  result.context.processor = brand;
  result.context.machine = machine;
  result.context.kernel = kernel;
  result.context.threads = threads;
  result.context.duration = options.duration;
  report << '\n' << StressSummaryText(result) << std::flush;
  if (ReportLost()) return ExitReportLost;
  const int delivered = DeliverJson(ResultJson(result), jsonOnStdout, jsonFile.get());
  // A wrong count is told by its exit code whatever failed after it.
  if (delivered != ExitValid && result.Valid()) return delivered;
  return StressExitCode(result);
}

}  // namespace orv::cli
