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
#include "cli/host/signals.h"
#include "cli/report/duration.h"
#include "cli/report/json_report.h"
#include "cli/report/machine_report.h"
#include "cli/report/progress.h"
#include "cli/report/stress_report.h"

namespace orv::cli {

int StressCommand(const StressOptions& options, const std::string& version) {
  StressPlan plan;
  std::unique_ptr<PendingFile> jsonFile;
  std::optional<int> quotaProcessors;
  try {
    plan = StressPlanOf(options, quotaProcessors);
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
  const int clockProcessor = plan.processors.empty() ? -1 : plan.processors.front();
  MachineFacts machine =
      ReadMachine(clockProcessor, static_cast<int>(plan.processors.size()), quotaProcessors, version);
  machine.instructionSet = FactsOf(plan.kernel).unit;
  machine.measuredMhzBefore = MeasureClockMhz(clockProcessor);
  report << "orvmark " << version << " stress test\n";
  report << "Processor:  " << brand << '\n';
  report << MachineLines(machine, 12);
  report << "Kernel:     " << KernelText(plan.kernel) << '\n';
  // Worker i runs on processors[i % size].
  std::vector<int> used = plan.processors;
  if (static_cast<int>(used.size()) > plan.threads) used.resize(static_cast<size_t>(plan.threads));
  report << "Threads:    " << plan.threads << " on processor" << (used.size() == 1 ? " " : "s ") << ProcessorList(used)
         << '\n';
  report << "Duration:   " << ClockText(options.duration) << ", every scene checked; Ctrl-C ends it early\n"
         << std::flush;
  if (ReportLost()) return ExitReportLost;

  CatchStopSignals();
  ProgressLine progress(std::cerr, StderrIsTerminal());
  StressListener listener;
  listener.progress = [&progress](const StressProgress& p) {
    progress.Update(StressProgressText(p.elapsed, p.duration, p.passes, p.speed, p.errors));
  };
  listener.mismatch = [&progress](const SceneMismatch& m) { progress.Note(MismatchText(m)); };
  BenchmarkResult result = RunStress(plan, listener, StopFlag());
  // Ended by a signal, the summary comes at once: no clock after it.
  if (StopSignal() == 0) machine.measuredMhzAfter = MeasureClockMhz(clockProcessor);
  progress.Finish();
  result.stopSignal = StopSignal();
  ReleaseStopSignals();

  SettleStressContext(result, plan, version, machine);
  report << '\n' << StressSummaryText(result) << std::flush;
  if (ReportLost()) return ExitReportLost;
  const int delivered = DeliverJson(ResultJson(result), jsonOnStdout, jsonFile.get());
  // A wrong count is told by its exit code whatever failed after it.
  if (delivered != ExitValid && result.Valid()) return delivered;
  return StressExitCode(result);
}

}  // namespace orv::cli
