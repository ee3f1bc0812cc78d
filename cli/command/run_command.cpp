#include "cli/command/commands.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/command/prelude.h"
#include "cli/engine/planted_fault.h"
#include "cli/engine/result.h"
#include "cli/engine/run_engine.h"
#include "cli/engine/timed_run.h"
#include "cli/host/output_file.h"
#include "cli/host/processor_brand.h"
#include "cli/report/console_report.h"
#include "cli/report/json_report.h"

namespace orv::cli {

int RunCommand(const RunOptions& options, const std::string& version) {
  BenchmarkResult result{};
  std::vector<int> processors;
  std::unique_ptr<PendingFile> jsonFile;
  try {
    processors = SettleRunContext(options, result.context);
    // The file must be known to be writable before the first run.
    if (options.json && *options.json != "-") jsonFile = std::make_unique<PendingFile>(*options.json);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  result.context.command = "run";
  result.context.version = version;
  result.context.processor = ProcessorBrand();

  // With the JSON on standard output, the report for people goes to standard error.
  const bool jsonOnStdout = options.json && *options.json == "-";
  std::ostream& report = jsonOnStdout ? std::cerr : std::cout;
  const std::optional<PlantedFault> planted = PlantedFaultOfThisBuild();

  EngineSetup setup;
  setup.kernel = result.context.kernel;
  setup.threads = result.context.threads;
  setup.processors = processors;
  bool headerShown = false;
  for (int run = 1; run <= options.runs; ++run) {
    setup.fault.reset();
    if (planted && planted->run == run) setup.fault = planted->row;
    // Fresh workers for every run, started and bound before its clock starts.
    RunEngine engine(setup);
    ResultContext& context = result.context;
    context.threadsStarted = run == 1 ? engine.Threads() : std::min(context.threadsStarted, engine.Threads());
    if (!headerShown) {
      result.context.usedProcessors = engine.DistinctProcessors();
      PrintHeader(report, result);
      headerShown = true;
    }
    // A report no one can read ends the runs: the reader is gone or the device full.
    if (ReportLost()) return ExitReportLost;
    const TimedRun timed = MeasureRun(engine, options.passes);
    RunRecord record =
        TimedRecord(engine.Threads(), std::chrono::nanoseconds(timed.nanoseconds), timed.sums.Iterations());
    record.mismatches = CheckRun(result.context.kernel, timed.sums);
    result.runs.push_back(std::move(record));
    PrintRun(report, run, result.runs.back());
  }
  PrintSummary(report, result);
  if (ReportLost()) return ExitReportLost;

  const std::string json = ResultJson(result).dump(2) + "\n";
  if (jsonOnStdout) {
    std::cout << json;
    if (ReportLost()) return ExitReportLost;
  } else if (jsonFile) {
    try {
      jsonFile->Commit(json);
    } catch (const std::runtime_error& e) {
      // A wrong count is told by its exit code whatever failed after it.
      Refuse(e.what());
      if (result.Valid()) return ExitRefused;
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

}  // namespace orv::cli
