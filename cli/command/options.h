// The command line of orvmark:
//
//   orvmark [run] [--kernel NAME] [--threads N] [--runs R] [--passes P] [--min-time D] [--warmup P] [--json FILE]
//           [--markdown FILE] [--csv FILE]
//   orvmark info
//   orvmark stress [--duration D] [--kernel NAME] [--threads N] [--json FILE]
//   orvmark scaling [--kernel NAME] [--passes P] [--warmup P] [--chart FILE] [--json FILE]
//                   [--markdown FILE] [--csv FILE]
//   orvmark compare A.json B.json [C.json ...] [--json FILE] [--markdown FILE] [--csv FILE]
//   orvmark --help | --version
//
// Each command adds its own subcommand and options (cli/command/commands.h);
// what they share is here: the options each command reads, their limits,
// and the checks CLI11 applies while the line is parsed.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace orv::cli {

inline constexpr int MaxThreads = 1024;
inline constexpr int MaxRuns = 1000;
// A pass counts just under 10^9 iterations: 100,000 passes keep a run's
// 64-bit total far from overflow (each pass's 32-bit total is its own) and
// take about an hour on a large machine.
inline constexpr int MaxPasses = 100000;
// A scaling measurement's passes per thread count.
inline constexpr int MaxScalingPasses = 1000;

struct RunOptions {
  std::string kernel = "auto";  // auto or a kernel's name (KernelNames)
  // none: every processor this process may use, and then one alone
  std::optional<int> threads;
  int runs = 3;
  int passes = 10;
  // The least time a run must last: passes are added until one does. 0: the passes as asked.
  std::chrono::seconds minTime{0};
  int warmup = 1;  // untimed passes before the first timed run of each figure
  std::optional<std::string> json;  // "-": standard output
  std::optional<std::string> markdown;
  std::optional<std::string> csv;
};

struct StressOptions {
  std::string kernel = "auto";
  std::optional<int> threads;  // none: every processor this process may use
  std::chrono::seconds duration{600};
  std::optional<std::string> json;  // "-": standard output
};

struct ScalingOptions {
  std::string kernel = "auto";
  int passes = 3;
  int warmup = 1;  // untimed passes before the measured ones of each thread count
  std::optional<std::string> chart;  // FILE.png or FILE.svg
  std::optional<std::string> json;   // "-": standard output
  std::optional<std::string> markdown;
  std::optional<std::string> csv;
};

struct CompareOptions {
  std::vector<std::string> files;  // two or more results, the first the one the others are held against
  std::optional<std::string> json;  // "-": standard output
  std::optional<std::string> markdown;
  std::optional<std::string> csv;
};

// What the line asks for once parsed: either the program ends at once (help
// or version: 0 and text for standard output; a bad command line: 2 and one
// line for standard error), or `run` runs the command it names with its
// options and returns the exit code.
struct ParsedCommandLine {
  std::optional<int> exitCode;
  std::string output;
  std::string error;
  std::function<int()> run;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version);

// The run's options, which live on the program itself (no command is run).
inline constexpr const char* RunOptionNames[] = {"--kernel", "--threads",  "--runs",     "--passes", "--min-time",
                                                 "--warmup", "--json",     "--markdown", "--csv"};

// The first of run's options given on app before another command's name
// (they would be lost there), or none.
std::optional<std::string> RunOptionGiven(const CLI::App& app);

// Where, once the line has parsed, RunOptionGiven is kept for a command
// that was named on it (set by the command's callback).
std::shared_ptr<const std::optional<std::string>> WatchRunOptions(CLI::App& app, CLI::App& command);

// A whole number from low to high, in decimal digits and nothing else; a
// transform (applied with ->transform), which hands CLI11 the number without
// leading zeros, as CLI11 reads a leading 0 as an octal prefix.
CLI::Validator WholeNumberIn(int low, int high);

// CLI11's messages may span lines; a refusal is one: line breaks become
// blanks, trailing blanks go.
std::string OneLine(std::string message);

// A duration as ParseDuration reads it, refused with its reason.
CLI::Validator DurationText();

// Why the value of --json or --chart is no file name, or "" when it is one:
// empty, or an option's name (`--json --threads` would write a file named
// --threads), as is any word starting with '-' but "-" (standard output).
std::string FileNameError(const std::string& name);

// --chart's check: a file name ending in .png or .svg, of a format this
// build writes (a PNG needs cairo).
CLI::Validator ChartFile();

}  // namespace orv::cli
