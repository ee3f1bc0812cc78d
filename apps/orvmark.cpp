// orvmark: the benchmark's eight scenes and ten passes on every processor
// this process may use, with the widest kernel the processor runs, timed in
// nanoseconds over several runs, every count checked, the result also as
// JSON. Exit code 0 for a valid result, 1 when a count was wrong, 2 for bad
// input.
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/command/commands.h"
#include "cli/command/options.h"
#include "cli/host/standard_streams.h"
#include "core/instruction_sets.h"

int main(int argc, char** argv) {
  using namespace orv;
  using namespace orv::cli;
  // A file opened later must not take a closed standard descriptor.
  OpenStandardDescriptors();
  // What was asked for; help, the version and refusals end here.
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv, ORVMARK_VERSION);
  if (parsed.exitCode) {
    std::cout << parsed.output;
    if (!parsed.error.empty()) std::cerr << parsed.error << '\n';
    return *parsed.exitCode;
  }
  // What the processor can run, asked once, before any worker exists.
  InitInstructionSets();
  try {
    // The processor and what it can run, the timed runs and their reports,
    // the stress test, or the scaling measurement.
    switch (parsed.command) {
      case Command::Info:
        return InfoCommand(ORVMARK_VERSION);
      case Command::Stress:
        return StressCommand(parsed.stress, ORVMARK_VERSION);
      case Command::Scaling:
        return ScalingCommand(parsed.scaling, ORVMARK_VERSION);
      case Command::Run:
        break;
    }
    return RunCommand(parsed.run, ORVMARK_VERSION);
  } catch (const std::exception& e) {
    std::cerr << "orvmark: " << e.what() << '\n';
    return ExitRefused;
  }
}
