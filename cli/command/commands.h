// orvmark's commands, one file each in cli/command/, and the one list of
// them. Each describes itself next to its code: it adds its subcommand and
// options to the program's command line and hands back what runs it once the
// line is parsed; ParseCommandLine and main know them only through this list.
#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

namespace orv::cli {

// A command on the program's command line.
struct Command {
  CLI::App* subcommand;  // its name and options on the line
  // Its own help, for `orvmark COMMAND --help`.
  std::function<std::string()> help;
  // The command with the options as parsed: settles them (a refusal ends
  // with one line and exit code 2), runs, reports and returns the exit code.
  // The processor's instruction sets (ProcessorInstructionSets) are known by
  // then.
  std::function<int()> run;
};

using AddCommand = Command (*)(CLI::App& app, const std::string& version);

// A command added to app as `subcommand`, with its own help, whose run is
// refused (one line, exit code 2) where one of run's options came before its
// name on the line: they belong to run and would be lost.
Command CommandAfterRunOptions(CLI::App& app, CLI::App* subcommand, std::function<int()> run);

// The timed runs, their reports and the JSON; run's options live on the
// program itself, as no command name means run.
Command AddRunCommand(CLI::App& app, const std::string& version);
// The processor, the kernels it can run, the processors this process may use.
Command AddInfoCommand(CLI::App& app, const std::string& version);
// Passes until the duration ends or SIGINT/SIGTERM/SIGHUP, each scene
// checked. Exit code 0, 1 if a count was wrong, 130/143/129 when stopped by
// SIGINT/SIGTERM/SIGHUP, 2 for bad input.
Command AddStressCommand(CLI::App& app, const std::string& version);
// The passes at 1, 2, 4, ... threads and at every processor, the table, the
// chart and the JSON. Exit codes as for stress.
Command AddScalingCommand(CLI::App& app, const std::string& version);
// Results read back from their JSON, each against the first. Exit code 0,
// 2 for a result that cannot be read or a file that cannot be written.
Command AddCompareCommand(CLI::App& app, const std::string& version);

// Every command, in the order the program's help lists them; the first is
// the one a line without a command name runs.
inline constexpr AddCommand Commands[] = {AddRunCommand, AddInfoCommand, AddStressCommand, AddScalingCommand,
                                          AddCompareCommand};

}  // namespace orv::cli
