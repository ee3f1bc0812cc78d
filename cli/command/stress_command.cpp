#include "cli/command/long_commands.h"

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/report/chart.h"
#include "cli/command/commands.h"
#include "cli/report/duration.h"
#include "cli/host/output_file.h"
#include "cli/engine/planted_fault.h"
#include "cli/host/processor_brand.h"
#include "cli/host/processor_budget.h"
#include "cli/report/progress.h"
#include "cli/engine/scaling_run.h"
#include "cli/host/signals.h"
#include "cli/engine/stress_run.h"

namespace orv::cli {
namespace {

int Refuse(const std::string& message) {
  std::cerr << "orvmark: " << message << '\n';
  return ExitRefused;
}

// A stress test or a scaling measurement is one run: a planted fault of run 1
// is planted in it.
std::optional<RowFault> PlantedFaultOfOneRun() {
  const std::optional<PlantedFault> planted = PlantedFaultOfThisBuild();
  if (planted && planted->run == 1) return planted->row;
  return std::nullopt;
}

std::string ProcessorList(const std::vector<int>& processors) {
  std::string text;
  for (size_t i = 0; i < processors.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(processors[i]);
  }
  return text;
}

std::string KernelText(KernelId kernel) {
  const KernelFacts& facts = FactsOf(kernel);
  return std::string(facts.name) + " (" + std::string(facts.unit) + ")";
}

// The JSON on standard output, or into its file; false (and one line on
// standard error) when the file cannot be written.
bool DeliverJson(const nlohmann::ordered_json& json, bool toStdout, PendingFile* file) {
  const std::string text = json.dump(2) + "\n";
  if (toStdout) {
    std::cout << text << std::flush;
    return true;
  }
  if (!file) return true;
  try {
    file->Commit(text);
  } catch (const std::runtime_error& e) {
    Refuse(e.what());
    return false;
  }
  return true;
}

}  // namespace

int StressCommand(const StressOptions& options, const std::string& version) {
  KernelId kernel;
  std::vector<int> processors;
  int threads = 0;
  std::unique_ptr<PendingFile> jsonFile;
  try {
    kernel = ChooseKernel(options.kernel);
    processors = AffinityProcessors();
    threads = options.threads.value_or(DefaultThreads(static_cast<int>(processors.size()), ReadCpuQuota()));
    // The file must be known to be writable before the run.
    if (options.json && *options.json != "-") jsonFile = std::make_unique<PendingFile>(*options.json);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  const bool jsonOnStdout = options.json && *options.json == "-";
  std::ostream& report = jsonOnStdout ? std::cerr : std::cout;
  const std::string brand = ProcessorBrand();
  report << "orvmark " << version << " stress test\n";
  report << "Processor:  " << brand << '\n';
  report << "Kernel:     " << KernelText(kernel) << '\n';
  // Worker i runs on processors[i % size].
  std::vector<int> used = processors;
  if (static_cast<int>(used.size()) > threads) used.resize(static_cast<size_t>(threads));
  report << "Threads:    " << threads << " on processor" << (used.size() == 1 ? " " : "s ") << ProcessorList(used)
         << '\n';
  report << "Duration:   " << ClockText(options.duration) << ", every scene checked; Ctrl-C ends it early\n"
         << std::flush;

  StressPlan plan;
  plan.kernel = kernel;
  plan.threads = threads;
  plan.processors = processors;
  plan.duration = options.duration;
  plan.fault = PlantedFaultOfOneRun();
  CatchStopSignals();
  ProgressLine progress(std::cerr, StderrIsTerminal());
  StressResult result = RunStress(plan, progress, StopFlag());
  result.stopSignal = StopSignal();
  ReleaseStopSignals();

  const StressSetup setup{version, brand, std::string(FactsOf(kernel).name), threads, options.duration};
  report << '\n' << StressSummaryText(setup, result) << std::flush;
  if (!DeliverJson(StressJson(setup, result), jsonOnStdout, jsonFile.get())) return ExitRefused;
  return StressExitCode(result);
}

int ScalingCommand(const ScalingOptions& options, const std::string& version) {
  KernelId kernel;
  std::vector<int> processors;
  std::optional<ChartFormat> chartFormat;
  std::unique_ptr<PendingFile> chartFile;
  std::unique_ptr<PendingFile> jsonFile;
  try {
    kernel = ChooseKernel(options.kernel);
    processors = AffinityProcessors();
    // At most as many threads as the processor budget allows, each on a processor of its own.
    const int available = DefaultThreads(static_cast<int>(processors.size()), ReadCpuQuota());
    if (static_cast<int>(processors.size()) > available) processors.resize(static_cast<size_t>(available));
    if (processors.empty()) processors.push_back(-1);  // no affinity mask: one unbound worker
    if (options.chart) {
      chartFormat = ChartFormatOf(*options.chart);
      if (!chartFormat) throw std::runtime_error("the chart must be a .png or .svg file, not " + *options.chart);
      chartFile = std::make_unique<PendingFile>(*options.chart);
    }
    if (options.json && *options.json != "-") jsonFile = std::make_unique<PendingFile>(*options.json);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  const bool jsonOnStdout = options.json && *options.json == "-";
  std::ostream& report = jsonOnStdout ? std::cerr : std::cout;
  const std::string brand = ProcessorBrand();
  const std::vector<int> counts = ScalingThreadCounts(static_cast<int>(processors.size()));
  report << "orvmark " << version << " scaling\n";
  report << "Processor:  " << brand << '\n';
  report << "Kernel:     " << KernelText(kernel) << '\n';
  report << "Threads:    " << ProcessorList(counts) << ", one a processor; speed the median of " << options.passes
         << (options.passes == 1 ? " pass" : " passes") << "\n\n"
         << std::flush;

  ScalingPlan plan;
  plan.kernel = kernel;
  plan.passes = options.passes;
  plan.processors = processors;
  plan.fault = PlantedFaultOfOneRun();
  CatchStopSignals();
  ProgressLine progress(std::cerr, StderrIsTerminal());
  const ScalingOutcome outcome = RunScaling(plan, progress, StopFlag());
  const int signal = StopSignal();
  ReleaseStopSignals();

  report << ScalingTableText(outcome.rows);
  if (signal) report << "Stopped by " << SignalName(signal) << " after " << outcome.rows.size() << " of "
                     << counts.size() << " thread counts\n";
  const bool valid = outcome.mismatches.empty();
  const size_t wrong = outcome.mismatches.size();
  if (valid) {
    report << "Every count exact\n";
  } else {
    report << wrong << (wrong == 1 ? " wrong scene" : " wrong scenes") << ": WRONG COUNTS\n";
  }
  report << std::flush;

  if (chartFile) {
    ChartData chart;
    chart.title = "orvmark scaling: " + std::string(FactsOf(kernel).name) + " kernel, " + brand;
    chart.measuredLabel = "measured: median of " + std::to_string(options.passes) +
                          (options.passes == 1 ? " pass" : " passes");
    for (const ScalingRow& row : outcome.rows) chart.points.push_back({row.threads, row.speed});
    const std::optional<std::string> bytes = RenderChart(chart, *chartFormat);
    if (!bytes) {
      std::cerr << "orvmark: no chart: no thread count was measured in full\n";
    } else {
      try {
        chartFile->Commit(*bytes);
      } catch (const std::runtime_error& e) {
        return Refuse(e.what());
      }
    }
  }
  const ScalingSetup setup{version, brand, std::string(FactsOf(kernel).name), static_cast<int>(processors.size()),
                           options.passes};
  if (!DeliverJson(ScalingJson(setup, outcome.rows, outcome.mismatches, signal), jsonOnStdout, jsonFile.get())) {
    return ExitRefused;
  }
  if (signal) return ExitCodeForSignal(signal);
  return valid ? ExitValid : ExitInvalid;
}

}  // namespace orv::cli
