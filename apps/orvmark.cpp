// orvmark: the benchmark's eight scenes and ten passes on every processor
// this process may use, with the widest kernel the processor runs, timed in
// nanoseconds over several runs, every count checked, the result also as
// JSON; and its other commands (cli/command/commands.h). Exit code 0 for a
// valid result, 1 when a count was wrong or the report could not be written
// to standard output, 2 for bad input.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command/options.h"
#include "cli/command/outputs.h"
#include "cli/engine/persistent_workers.h"
#include "cli/host/command_line.h"
#include "cli/host/exit_codes.h"
#include "cli/host/process_priority.h"
#include "cli/host/standard_streams.h"
#include "core/instruction_sets.h"

int main(int argc, char** argv) {
  using namespace orv;
  using namespace orv::cli;
  // A file opened later must not take a closed standard descriptor.
  OpenStandardDescriptors();
  // A reader gone is a write error to handle, not the end of the process.
  IgnoreBrokenPipes();
  KeepStandardOutputErrors();
  // The arguments as UTF-8, whatever the system's code page (Windows).
  const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  std::vector<const char*> words;
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  // What was asked for; help, the version and a bad command line end here.
  const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(words.size()), words.data(), ORVMARK_VERSION);
  if (parsed.exitCode) {
    std::cout << parsed.output;
    if (!parsed.error.empty()) std::cerr << parsed.error << '\n';
    if (ReportLost()) return ExitReportLost;
    return *parsed.exitCode;
  }
  // What the processor can run, asked once, before any worker exists.
  InitInstructionSets();
  // The highest priority that is not real-time where the OS gives it
  // unasked (Windows); Linux keeps the one it was started with.
  RaiseProcessPriority();
  try {
    // The command named (the timed runs where none is), its reports and files.
    const int exitCode = parsed.run();
    // Whatever is left of the report must reach standard output too.
    if (ReportLost() && exitCode == ExitValid) return ExitReportLost;
    return exitCode;
  } catch (const NoWorkerStarted& e) {
    std::cerr << "orvmark: " << e.what() << '\n';
    return ExitInvalid;
  } catch (const std::exception& e) {
    std::cerr << "orvmark: " << e.what() << '\n';
    return ExitRefused;
  }
}
