/*
 * Turns the argument list into one ParsedCommandLine and neither prints nor exits: help, version
 * and refusals come back as text with an exit code. Options are bound to fields of the result, so
 * parsing fills it directly. The long-run commands are added before the parse and settled after
 * it, and a parse that ends early returns before they are settled.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>

#include "cli/long_run_options.h"

namespace orv::cli {
namespace {

constexpr int UsageError = 2;

// CLI11's messages may span lines; a refusal is one.
std::string OneLine(std::string message) {
  // Line breaks become blanks and those at the end go: "a\nb\n" gives "orvmark: a b".
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return "orvmark: " + message;
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version) {
  ParsedCommandLine parsed;
  CLI::App app{"orvmark: the Mandelbrot benchmark's eight scenes on every processor, timed and checked", "orvmark"};
  app.set_version_flag("--version", "orvmark " + version);
  app.require_subcommand(0, 1);

  // A reference into the result: CLI11 writes through it during the parse, and the defaults shown
  // in help are read from it as each option is added.
  RunOptions& run = parsed.run;
  app.add_option("--kernel", run.kernel, "auto (the widest tested kernel this processor runs), avx512, avx2, six-lane or pair")
      ->check(CLI::IsMember({"auto", "avx512", "avx2", "six-lane", "pair"}))
      ->capture_default_str();
  app.add_option("--threads", run.threads, "workers (default: every logical processor this process may use)")
      ->check(CLI::Range(1, MaxThreads));
  app.add_option("--runs", run.runs, "timed runs")->check(CLI::Range(1, MaxRuns))->capture_default_str();
  app.add_option("--passes", run.passes, "passes of the eight scenes a run")
      ->check(CLI::Range(1, MaxPasses))
      ->capture_default_str();
  // A CLI11 check passes by returning an empty string; other text is the refusal.
  app.add_option("--json", run.json, "also write the result as JSON to FILE (- : standard output, then alone)")
      ->check([](const std::string& name) { return name.empty() ? std::string("the file name is empty") : std::string(); });

  CLI::App* runCommand = app.add_subcommand("run", "the benchmark (the same as no command)");
  // Lets options typed after run reach the root, where they are defined: "run --runs 3" equals
  // "--runs 3".
  runCommand->fallthrough();
  CLI::App* infoCommand = app.add_subcommand("info", "the processor, its kernels and the processors this process may use");
  LongRunCommands longRuns;
  AddLongRunCommands(app, parsed, longRuns);

  // Help and version arrive as exceptions derived from ParseError, so their handlers must precede
  // its own, or they would end as usage errors.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    parsed.exitCode = 0;
    parsed.output = app.help();
    return parsed;
  } catch (const CLI::CallForAllHelp&) {
    parsed.exitCode = 0;
    parsed.output = app.help("", CLI::AppFormatMode::All);
    return parsed;
  } catch (const CLI::CallForVersion&) {
    parsed.exitCode = 0;
    parsed.output = "orvmark " + version + "\n";
    return parsed;
  } catch (const CLI::ParseError& e) {
    parsed.exitCode = UsageError;
    parsed.error = OneLine(e.what());
    return parsed;
  }
  if (*infoCommand) {
    parsed.command = Command::Info;
    // Counts, not values, tell a given option from a default, so "--runs 3 info" is refused
    // whatever the default is.
    if (app.count_all() > 0 && (app.get_option("--kernel")->count() + app.get_option("--threads")->count() +
                                    app.get_option("--runs")->count() + app.get_option("--passes")->count() +
                                    app.get_option("--json")->count()) > 0) {
      parsed.exitCode = UsageError;
      parsed.error = "orvmark: info takes no options";
    }
  }
  (void)runCommand;
  SettleLongRunCommands(app, longRuns, parsed);
  return parsed;
}

}  // namespace orv::cli
