// What every command does before and around its run: the kernel named on the
// command line, the planted fault of a test build, the one-line refusal, and
// the JSON delivered to its file or to standard output.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/command/options.h"
#include "cli/engine/kernel_table.h"
#include "cli/engine/result.h"
#include "cli/engine/stress_run.h"
#include "cli/host/output_file.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

// The kernel a command line names ("auto": the widest tested kernel built in
// that this processor runs). Throws std::runtime_error with the reason for
// one that is unknown, not built in or not runnable here.
KernelId ChooseKernel(const std::string& name);

// What --kernel accepts: "auto" and the name of every kernel built in, widest first.
std::vector<std::string> KernelNames();

// --kernel's help: "auto (the widest kernel this processor runs), avx512, avx2, six-lane, pair or portable".
std::string KernelOptionHelp();

// What a run's command line asks of this process, into the context: the
// kernel, the processors it may use and its quota, the threads, the passes
// and the warm-up.
// Returns the processors of the affinity mask; throws std::runtime_error
// with the reason of a refusal.
std::vector<int> SettleRunContext(const RunOptions& options, ResultContext& context);

// The stress test a command line asks for on this process, with the
// planted fault of a test build, and the control group's quota in whole
// processors (none without one); throws std::runtime_error with the reason
// of a refusal.
StressPlan StressPlanOf(const StressOptions& options, std::optional<int>& quotaProcessors);

// A stress run's context once it has ended: what RunStress leaves to the caller.
void SettleStressContext(BenchmarkResult& result, const StressPlan& plan, const std::string& version,
                         const MachineFacts& machine);

// --kernel's check: "auto" and the name of every kernel pass (one this
// processor cannot run, of another architecture too, is refused by
// ChooseKernel with its reason); any other name fails as CLI11's IsMember
// would, "NAME not in {auto,...}" with the names of KernelNames.
CLI::Validator KernelNameCheck();

// "orvmark: MESSAGE" on standard error; returns ExitRefused.
int Refuse(const std::string& message);

// A stress test or a scaling measurement is one run: a planted fault of run 1
// is planted in it.
std::optional<RowFault> PlantedFaultOfOneRun();

// "0,1,2,5".
std::string ProcessorList(const std::vector<int>& processors);

// "six-lane (SSE2)".
std::string KernelText(KernelId kernel);

// Flushes standard output; true, with one line on standard error (said once
// a process), when something written to it could not be. The command then
// ends with ExitReportLost, writing no file.
bool ReportLost();

// The JSON on standard output, or into its file: ExitValid when delivered,
// else (with one line on standard error) ExitReportLost when standard output
// could not take it, ExitRefused when the file could not be written.
int DeliverJson(const nlohmann::ordered_json& json, bool toStdout, PendingFile* file);

// The files a command writes besides its report (--json, --markdown, --csv,
// --chart), each to a file or, given as "-", to standard output. Made before
// any work: a file that cannot be written is known at once.
class Outputs {
 public:
  struct Request {
    std::string option;  // "--json"
    std::optional<std::string> target;  // none: not asked for
  };

  // Makes a pending file for each target but "-". Throws std::runtime_error
  // when two name the same file ("--json and --csv name the same file:
  // r.csv"), when two ask for standard output, or when a file cannot be made.
  explicit Outputs(const std::vector<Request>& requests);

  // Whether one of them is standard output: the report for people then goes
  // to standard error.
  bool ToStdout() const { return !stdoutOption_.empty(); }
  bool Asked(const std::string& option) const;

  // Writes the text of each output asked for (by option; one with no text is
  // left unwritten, its file removed): standard output's first, then every
  // file put in place together, or none. ExitValid when delivered, else
  // (with one line on standard error) ExitReportLost when standard output
  // could not take it, ExitRefused when a file could not be written.
  int Deliver(const std::map<std::string, std::string>& texts);

 private:
  std::string stdoutOption_;
  std::map<std::string, std::unique_ptr<PendingFile>> files_;
};

}  // namespace orv::cli
