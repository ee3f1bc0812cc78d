// The command line of orvmark:
//
//   orvmark [run] [--kernel NAME] [--threads N] [--runs R] [--passes P] [--warmup P] [--json FILE]
//   orvmark info
//   orvmark stress [--duration D] [--kernel NAME] [--threads N] [--json FILE]
//   orvmark scaling [--kernel NAME] [--passes P] [--warmup P] [--chart FILE] [--json FILE]
//   orvmark --help | --version
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace orv::cli {

inline constexpr int MaxThreads = 1024;
inline constexpr int MaxRuns = 1000;
// A pass counts just under 10^9 iterations: 100,000 passes keep a run's
// 64-bit total far from overflow (each pass's 32-bit total is its own) and
// take about an hour on a large machine.
inline constexpr int MaxPasses = 100000;

struct RunOptions {
  std::string kernel = "auto";  // auto or a kernel's name (KernelNames)
  // none: every processor this process may use, and then one alone
  std::optional<int> threads;
  int runs = 3;
  int passes = 10;
  int warmup = 1;  // untimed passes before the first timed run of each figure
  std::optional<std::string> json;  // "-": standard output
};

// A scaling measurement's passes per thread count.
inline constexpr int MaxScalingPasses = 1000;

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
};

enum class Command { Run, Info, Stress, Scaling };

struct ParsedCommandLine {
  // Set when the program is to end at once: help or version (0, text for
  // standard output) or a bad command line (2, one line for standard error).
  std::optional<int> exitCode;
  std::string output;
  std::string error;
  Command command = Command::Run;
  RunOptions run;
  StressOptions stress;
  ScalingOptions scaling;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version);

}  // namespace orv::cli
