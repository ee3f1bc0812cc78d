// The command lines of orvmark's long runs, as CLI11 subcommands of the
// program's app:
//
//   orvmark stress [--duration D] [--kernel NAME] [--threads N] [--json FILE]
//   orvmark scaling [--kernel NAME] [--passes P] [--warmup P] [--chart FILE] [--json FILE]
//                   [--markdown FILE] [--csv FILE]
#pragma once

#include <CLI/CLI.hpp>

#include "cli/command/options.h"

namespace orv::cli {

// The run's options, which live on the program itself.
inline constexpr const char* RunOptionNames[] = {"--kernel", "--threads", "--runs", "--passes",
                                                 "--warmup", "--json",    "--markdown", "--csv"};

struct LongRunCommands {
  CLI::App* stress;
  CLI::App* scaling;
  std::string duration = "10m";  // as typed, read once the line is parsed
};

// A whole number from low to high, in decimal digits and nothing else; a
// transform (applied with ->transform), which hands CLI11 the number without
// leading zeros, as CLI11 reads a leading 0 as an octal prefix.
CLI::Validator WholeNumberIn(int low, int high);

// CLI11's messages may span lines; a refusal is one: line breaks become
// blanks, trailing blanks go.
std::string OneLine(std::string message);

// A duration as ParseDuration reads it, refused with its reason.
CLI::Validator DurationText();

// Adds both subcommands to app; their options land in parsed. Counts are
// checked with the same whole-number check as run's.
using WholeNumberCheck = CLI::Validator (*)(int low, int high);
void AddLongRunCommands(CLI::App& app, ParsedCommandLine& parsed, LongRunCommands& commands,
                        WholeNumberCheck wholeNumberIn);

// The help of stress or scaling when one of them was asked for help, else "".
std::string LongRunHelp(const LongRunCommands& commands);

// Why the value of --json or --chart is no file name, or "" when it is one:
// empty, or an option's name (`--json --threads` would write a file named
// --threads), as is any word starting with '-' but "-" (standard output).
std::string FileNameError(const std::string& name);

// After a successful parse: the command chosen, if one of these, and its
// options completed; a refusal (exit code 2, one line) for run options
// given before it.
void SettleLongRunCommands(CLI::App& app, const LongRunCommands& commands, ParsedCommandLine& parsed);

}  // namespace orv::cli
