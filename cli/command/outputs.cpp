/*
 * Delivers what a command writes besides its report and turns failures into one line on standard
 * error and an exit code. An Outputs object claims its targets when built, answers Asked while the
 * command prepares its texts, and writes them in Deliver, matched by option name. A bad set of
 * targets is thrown from the constructor for the caller to refuse, while a failed write comes back
 * from Deliver or DeliverJson as an exit code.
 */
#include "cli/command/outputs.h"

#include <iostream>
#include <stdexcept>

#include "cli/host/exit_codes.h"
#include "cli/host/standard_streams.h"

namespace orv::cli {

int Refuse(const std::string& message) {
  std::cerr << "orvmark: " << message << '\n';
  return ExitRefused;
}

bool ReportLost() {
  const std::optional<std::string> error = StandardOutputError();
  if (!error) return false;
  // Silences only the message: a later call that finds the error still returns true, so callers
  // can check after every print.
  static bool told = false;
  if (!told) std::cerr << "orvmark: cannot write standard output: " << *error << '\n';
  told = true;
  return true;
}

int DeliverJson(const nlohmann::ordered_json& json, bool toStdout, PendingFile* file) {
  const std::string text = json.dump(2) + "\n";
  if (toStdout) {
    std::cout << text;
    return ReportLost() ? ExitReportLost : ExitValid;
  }
  // Neither standard output nor a file was asked for, which counts as delivered.
  if (!file) return ExitValid;
  try {
    file->Commit(text);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  return ExitValid;
}

Outputs::Outputs(const std::vector<Request>& requests, const std::vector<std::string>& inputs) {
  std::vector<const Request*> files;
  for (const Request& request : requests) {
    if (!request.target) continue;
    if (*request.target == "-") {
      if (!stdoutOption_.empty()) {
        throw std::runtime_error(stdoutOption_ + " and " + request.option +
                                 " both ask for standard output; one of them can have it");
      }
      stdoutOption_ = request.option;
      continue;
    }
    // One file cannot hold both; the one written last would win.
    for (const Request* earlier : files) {
      if (SameFileTarget(*earlier->target, *request.target)) {
        throw std::runtime_error(earlier->option + " and " + request.option + " name the same file: " + *request.target);
      }
    }
    // Replacing an input would lose what the command is about to read.
    for (const std::string& input : inputs) {
      if (SameFileTarget(input, *request.target)) {
        throw std::runtime_error(request.option + " names an input: " + *request.target);
      }
    }
    files.push_back(&request);
  }
  // Files are made in a second loop, once every request has passed its checks, so a clash found
  // late leaves no pending file behind.
  for (const Request* request : files) files_[request->option] = std::make_unique<PendingFile>(*request->target);
}

bool Outputs::Asked(const std::string& option) const { return stdoutOption_ == option || files_.count(option) > 0; }

int Outputs::Deliver(const std::map<std::string, std::string>& texts) {
  if (!stdoutOption_.empty()) {
    const auto text = texts.find(stdoutOption_);
    if (text != texts.end()) std::cout << text->second;
    // Returns before any file is committed, so lost standard output leaves the targets unreplaced.
    if (ReportLost()) return ExitReportLost;
  }
  std::vector<std::pair<PendingFile*, const std::string*>> together;
  for (auto& [option, file] : files_) {
    const auto text = texts.find(option);
    if (text != texts.end()) {
      together.emplace_back(file.get(), &text->second);
    } else {
      file.reset();  // not written: its pending file goes
    }
  }
  try {
    CommitTogether(together);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  return ExitValid;
}

int LongRunExitCode(const BenchmarkResult& result) {
  // A stop signal outranks a wrong scene: a run ended by SIGINT (2) gives 130 even if a scene was
  // wrong.
  if (result.stopSignal) return ExitCodeForSignal(result.stopSignal);
  return result.Valid() ? ExitValid : ExitInvalid;
}

}  // namespace orv::cli
