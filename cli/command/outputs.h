// What a command hands back besides its report: the files it writes (--json,
// --markdown, --csv, --chart), each to a file or to standard output; the
// one-line refusal; the loss of standard output told once; and the exit code
// of a long run.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/engine/result.h"
#include "cli/host/output_file.h"

namespace orv::cli {

// "orvmark: MESSAGE" on standard error; returns ExitRefused.
int Refuse(const std::string& message);

// Flushes standard output; true, with one line on standard error (said once
// a process), when something written to it could not be. The command then
// ends with ExitReportLost, writing no file.
bool ReportLost();

// The JSON on standard output, or into its file: ExitValid when delivered,
// else (with one line on standard error) ExitReportLost when standard output
// could not take it, ExitRefused when the file could not be written.
int DeliverJson(const nlohmann::ordered_json& json, bool toStdout, PendingFile* file);

// The files a command writes besides its report, each to a file or, given as
// "-", to standard output. Made before any work: a file that cannot be
// written is known at once.
class Outputs {
 public:
  struct Request {
    std::string option;  // "--json"
    std::optional<std::string> target;  // none: not asked for
  };

  // Makes a pending file for each target but "-". Throws std::runtime_error
  // when two name the same file ("--json and --csv name the same file:
  // r.csv"), when one names one of the inputs the command reads ("--json
  // names an input: a.json"; links followed), when two ask for standard
  // output, or when a file cannot be made. Nothing is made when it throws.
  explicit Outputs(const std::vector<Request>& requests, const std::vector<std::string>& inputs = {});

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

// A stress test's or a scaling measurement's: 128 + the signal when one
// stopped the run, else 1 if any scene was wrong, else 0.
int LongRunExitCode(const BenchmarkResult& result);

}  // namespace orv::cli
