#include "cli/command/commands.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/report/benchmark_result.h"
#include "cli/report/console_report.h"
#include "cli/report/json_report.h"
#include "cli/engine/kernel_table.h"
#include "cli/host/output_file.h"
#include "cli/engine/planted_fault.h"
#include "cli/host/processor_brand.h"
#include "cli/host/processor_budget.h"
#include "cli/engine/run_engine.h"
#include "cli/engine/timed_run.h"
#include "core/instruction_sets.h"

namespace orv::cli {
namespace {

// Thrown for input the program refuses; main turns it into one line and exit 2.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Named(KernelId kernel) { return std::string(FactsOf(kernel).name); }

int Refuse(const std::string& message) {
  std::cerr << "orvmark: " << message << '\n';
  return ExitRefused;
}

}  // namespace

KernelId ChooseKernel(const std::string& name) {
  const InstructionSets& sets = ProcessorInstructionSets;
  if (name == "auto") {
    return WidestTestedKernel(sets);
  }
  const std::optional<KernelId> kernel = KernelNamed(name);
  if (!kernel) throw Refusal("there is no kernel " + name);
  if (!KernelRuns(*kernel, sets)) {
    throw Refusal("this processor cannot run the " + name + " kernel (" + std::string(FactsOf(*kernel).unit) + ")");
  }
  if (BodiesOf(*kernel) == nullptr) throw Refusal("the " + name + " kernel is not built into this program");
  return *kernel;
}

int RunCommand(const RunOptions& options, const std::string& version) {
  BenchmarkResult result{};
  std::vector<int> processors;
  std::unique_ptr<PendingFile> jsonFile;
  try {
    result.kernel = ChooseKernel(options.kernel);
    processors = AffinityProcessors();
    const std::optional<CpuQuota> quota = ReadCpuQuota();
    if (quota) result.quotaProcessors = quota->Processors();
    result.availableProcessors = DefaultThreads(static_cast<int>(processors.size()), quota);
    result.threads = options.threads.value_or(result.availableProcessors);
    result.passes = options.passes;
    // The file must be known to be writable before the first run.
    if (options.json && *options.json != "-") jsonFile = std::make_unique<PendingFile>(*options.json);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  result.version = version;
  result.processor = ProcessorBrand();

  // With the JSON on standard output, the report for people goes to standard error.
  const bool jsonOnStdout = options.json && *options.json == "-";
  std::ostream& report = jsonOnStdout ? std::cerr : std::cout;
  const std::optional<PlantedFault> planted = PlantedFaultOfThisBuild();

  EngineSetup setup;
  setup.kernel = result.kernel;
  setup.threads = result.threads;
  setup.processors = processors;
  bool headerShown = false;
  for (int run = 1; run <= options.runs; ++run) {
    setup.fault.reset();
    if (planted && planted->run == run) setup.fault = planted->row;
    // Fresh workers for every run, started and bound before its clock starts.
    RunEngine engine(setup);
    if (!headerShown) {
      result.usedProcessors = engine.DistinctProcessors();
      PrintHeader(report, result);
      headerShown = true;
    }
    const TimedRun timed = MeasureRun(engine, options.passes);
    result.runs.push_back({timed.nanoseconds, timed.sums.Iterations(), CheckRun(result.kernel, timed.sums)});
    PrintRun(report, run, result.runs.back());
  }
  PrintSummary(report, result);

  const std::string json = ResultJson(result).dump(2) + "\n";
  if (jsonOnStdout) {
    std::cout << json << std::flush;
  } else if (jsonFile) {
    try {
      jsonFile->Commit(json);
    } catch (const std::runtime_error& e) {
      return Refuse(e.what());
    }
  }
  if (!result.Valid()) {
    for (size_t i = 0; i < result.runs.size(); ++i) {
      if (result.runs[i].Valid()) continue;
      // A wrong scene says more than the wrong pass total it causes.
      const std::vector<Mismatch>& wrong = result.runs[i].mismatches;
      const auto scene = std::find_if(wrong.begin(), wrong.end(), [](const Mismatch& m) { return m.scene >= 0; });
      std::cerr << "orvmark: run " << i + 1 << " is invalid: " << Describe(scene != wrong.end() ? *scene : wrong.front())
                << '\n';
      break;
    }
    return ExitInvalid;
  }
  return ExitValid;
}

int InfoCommand(const std::string& version) {
  const InstructionSets& sets = ProcessorInstructionSets;
  const std::vector<int> processors = AffinityProcessors();
  const std::optional<CpuQuota> quota = ReadCpuQuota();
  std::cout << "orvmark " << version << '\n';
  std::cout << "Processor:          " << ProcessorBrand() << '\n';
  std::cout << "Kernels:\n";
  for (const KernelId k : {KernelId::Avx512, KernelId::Avx2, KernelId::SixLane, KernelId::Pair}) {
    const KernelFacts& facts = FactsOf(k);
    std::string state = KernelRuns(k, sets) ? "runs here" : "not on this processor";
    if (BodiesOf(k) == nullptr) state += ", not built in";
    if (!facts.countsTested) state += ", counts not yet tested";
    char line[160];
    std::snprintf(line, sizeof line, "  %-9s %-8s %d double%s a vector: %s", std::string(facts.name).c_str(),
                  std::string(facts.unit).c_str(), facts.doublesPerVector, facts.doublesPerVector == 1 ? " " : "s",
                  state.c_str());
    std::cout << line << '\n';
  }
  std::cout << "auto picks:         " << Named(ChooseKernel("auto")) << '\n';
  std::cout << "Logical processors: " << processors.size() << " in the affinity mask";
  if (!processors.empty()) {
    std::cout << " (";
    for (size_t i = 0; i < processors.size(); ++i) std::cout << (i ? "," : "") << processors[i];
    std::cout << ")";
  }
  std::cout << '\n';
  if (quota) {
    std::cout << "CPU quota:          " << quota->quota << " us per " << quota->period << " us ("
              << quota->file.string() << "): " << quota->Processors() << " processors\n";
  } else {
    std::cout << "CPU quota:          none\n";
  }
  std::cout << "Default threads:    " << DefaultThreads(static_cast<int>(processors.size()), quota) << '\n';
  return ExitValid;
}

}  // namespace orv::cli
