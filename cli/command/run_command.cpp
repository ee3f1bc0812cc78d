#include "cli/command/commands.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>

#include "cli/command/prelude.h"
#include "cli/engine/planted_fault.h"
#include "cli/engine/result.h"
#include "cli/engine/run_engine.h"
#include "cli/engine/timed_run.h"
#include "cli/host/output_file.h"
#include "cli/host/machine.h"
#include "cli/host/measured_clock.h"
#include "cli/host/processor_brand.h"
#include "cli/report/console_report.h"
#include "cli/report/json_report.h"
#include "cli/report/table_reports.h"

namespace orv::cli {

namespace {

// The timed runs of one figure, each on fresh workers started and bound
// before its clock starts, the first after the warm-up; each reported as it
// ends. A planted fault's run counts the runs of every processor's figure,
// then those of the one-core figure: its runs are numbered from firstRun.
struct Series {
  EngineSetup setup;
  bool oneCore = false;
  int firstRun = 1;
};

}  // namespace

int RunCommand(const RunOptions& options, const std::string& version) {
  BenchmarkResult result{};
  std::vector<int> processors;
  std::unique_ptr<Outputs> outputs;
  try {
    processors = SettleRunContext(options, result.context);
    // The files must be known to be writable before the first run.
    outputs = std::make_unique<Outputs>(std::vector<Outputs::Request>{
        {"--json", options.json}, {"--markdown", options.markdown}, {"--csv", options.csv}});
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  result.context.command = "run";
  result.context.version = version;
  result.context.processor = ProcessorBrand();
  // The machine, once, before the first timed run; the clock of the
  // processor the one-core runs use, the first the workers are bound to.
  const int clockProcessor = processors.empty() ? -1 : processors.front();
  result.context.machine = ReadMachine(clockProcessor, static_cast<int>(processors.size()),
                                       result.context.quotaProcessors, version);
  result.context.machine.instructionSet = FactsOf(result.context.kernel).unit;
  result.context.machine.measuredMhzBefore = MeasureClockMhz(clockProcessor);

  // With the JSON (or a table) on standard output, the report for people goes to standard error.
  std::ostream& report = outputs->ToStdout() ? std::cerr : std::cout;
  const std::optional<PlantedFault> planted = PlantedFaultOfThisBuild();

  // Every processor's figure, then, without --threads, one processor's.
  std::vector<Series> series(1);
  series[0].setup.kernel = result.context.kernel;
  series[0].setup.threads = result.context.threads;
  series[0].setup.processors = processors;
  if (!options.threads) {
    Series one = series[0];
    one.setup.threads = 1;
    if (!processors.empty()) one.setup.processors.assign(1, processors.front());
    one.oneCore = true;
    one.firstRun = options.runs + 1;
    series.push_back(one);
  }
  bool headerShown = false;
  for (Series& s : series) {
    std::vector<RunRecord>& records = s.oneCore ? result.oneCoreRuns : result.runs;
    for (int run = 1; run <= options.runs; ++run) {
      s.setup.fault.reset();
      if (planted && planted->run == s.firstRun + run - 1) s.setup.fault = planted->row;
      RunEngine engine(s.setup);
      ResultContext& context = result.context;
      if (!s.oneCore) {
        context.threadsStarted =
            run == 1 ? engine.Threads() : std::min(context.threadsStarted, engine.Threads());
      }
      if (!headerShown) {
        context.usedProcessors = engine.DistinctProcessors();
        PrintHeader(report, result, series.size() > 1);
        headerShown = true;
      }
      // A report no one can read ends the runs: the reader is gone or the device full.
      if (ReportLost()) return ExitReportLost;
      if (run == 1) WarmUp(engine, options.warmup);
      const TimedRun timed = MeasureRun(engine, options.passes);
      RunRecord record =
          TimedRecord(engine.Threads(), std::chrono::nanoseconds(timed.nanoseconds), timed.sums.Iterations());
      record.mismatches = CheckRun(result.context.kernel, timed.sums);
      records.push_back(std::move(record));
      PrintRun(report, s.oneCore ? "one-core " : "run ", run, records.back());
    }
  }
  result.context.machine.measuredMhzAfter = MeasureClockMhz(clockProcessor);
  PrintSummary(report, result);
  if (ReportLost()) return ExitReportLost;

  std::map<std::string, std::string> texts;
  if (outputs->Asked("--json")) texts["--json"] = ResultJson(result).dump(2) + "\n";
  if (outputs->Asked("--markdown")) texts["--markdown"] = RunMarkdown(result);
  if (outputs->Asked("--csv")) texts["--csv"] = RunCsv(result);
  const int delivered = outputs->Deliver(texts);
  if (delivered == ExitReportLost) return ExitReportLost;
  // A wrong count is told by its exit code whatever failed after it.
  if (delivered != ExitValid && result.Valid()) return delivered;
  if (!result.Valid()) {
    // The first wrong run, every processor's figure first as it ran first.
    for (const auto& [runs, name] : {std::pair{&result.runs, "run "}, std::pair{&result.oneCoreRuns, "one-core run "}}) {
      const auto wrongRun = std::find_if(runs->begin(), runs->end(), [](const RunRecord& r) { return !r.Valid(); });
      if (wrongRun == runs->end()) continue;
      // A wrong scene says more than the wrong pass total it causes.
      const std::vector<Mismatch>& wrong = wrongRun->mismatches;
      const auto scene = std::find_if(wrong.begin(), wrong.end(), [](const Mismatch& m) { return m.scene >= 0; });
      std::cerr << "orvmark: " << name << (wrongRun - runs->begin()) + 1
                << " is invalid: " << Describe(scene != wrong.end() ? *scene : wrong.front()) << '\n';
      break;
    }
    return ExitInvalid;
  }
  return ExitValid;
}

}  // namespace orv::cli
