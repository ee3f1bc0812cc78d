/*
 * Turns the command line into a ParsedCommandLine and leaves printing and exiting to the caller:
 * help, version and refusals come back as an exit code with their text. Run's options are declared
 * on the program itself and the other commands carry their own, so one option name may exist at
 * two levels. After the parse, the command is settled and run options that strayed to the
 * program's level beside another command are refused.
 */
#include "cli/command/options.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "cli/command/long_run_options.h"
#include "cli/command/prelude.h"
#include "cli/host/exit_codes.h"

namespace orv::cli {
std::string OneLine(std::string message) {
  for (char& c : message) {
    // Each break becomes one blank and only the end is trimmed: "a\nb\n" comes out as "a b".
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message;
}

CLI::Validator WholeNumberIn(int low, int high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  // The range text and both limits are captured by value, because CLI11 calls the validator long
  // after this function has returned.
  return CLI::Validator(
      [low, high, range](std::string& text) -> std::string {
        int value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // from_chars stops at the first character that is no digit, so "12x" fails on stop != end.
        // Too many digits are still a whole number, so that error passes here and is told as a
        // range error below.
        if (text.empty() || stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
          return "'" + text + "' is not a whole number";
        }
        // The error is tested first because from_chars leaves value at 0 when the number does not
        // fit an int; with a low limit of 0 the value alone would look acceptable.
        if (error == std::errc::result_out_of_range || value < low || value > high) {
          return text + " is not from " + range;
        }
        // Writes the number back in plain form, so "010" reaches CLI11 as "10".
        text = std::to_string(value);
        return std::string();
      },
      "INT from " + range);
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version) {
  ParsedCommandLine parsed;
  CLI::App app{"orvmark: the Mandelbrot benchmark's eight scenes on every processor, timed and checked", "orvmark"};
  app.set_version_flag("--version", "orvmark " + version);
  // At most one command; with none, parsed.command keeps its default, Run.
  app.require_subcommand(0, 1);

  RunOptions& run = parsed.run;
  app.add_option("--kernel", run.kernel, KernelOptionHelp())
      ->check(KernelNameCheck())
      ->capture_default_str();
  app.add_option("--threads", run.threads,
                 "workers, for one figure (default: two figures, every logical processor this process may use "
                 "and one of them alone)")
      ->transform(WholeNumberIn(1, MaxThreads));
  app.add_option("--runs", run.runs, "timed runs")->transform(WholeNumberIn(1, MaxRuns))->capture_default_str();
  app.add_option("--passes", run.passes, "passes of the eight scenes a run")
      ->transform(WholeNumberIn(1, MaxPasses))
      ->capture_default_str();
  app.add_option("--warmup", run.warmup, "untimed passes before the first timed run of each figure (0: none)")
      ->transform(WholeNumberIn(0, MaxPasses))
      ->capture_default_str();
  app.add_option("--json", run.json, "also write the result as JSON to FILE (- : standard output, then alone)")
      ->check(FileNameError);
  app.add_option("--markdown", run.markdown, "also write the runs as a Markdown table to FILE (- : standard output)")
      ->check(FileNameError);
  app.add_option("--csv", run.csv, "also write the runs as CSV to FILE (- : standard output)")->check(FileNameError);

  CLI::App* runCommand = app.add_subcommand("run", "the benchmark (the same as no command)");
  // The run subcommand declares no options, so "run --runs 5" hands --runs up to the program,
  // where it lands in the same field as without the word run.
  runCommand->fallthrough();
  CLI::App* infoCommand = app.add_subcommand("info", "the processor, its kernels and the processors this process may use");
  // Run options given with info reach the root and are refused below, by name.
  infoCommand->fallthrough();
  LongRunCommands longRuns;
  AddLongRunCommands(app, parsed, longRuns, WholeNumberIn);
  CompareOptions& compare = parsed.compare;
  CLI::App* compareCommand = app.add_subcommand(
      "compare", "results written by --json side by side: each against the first, with a ratio, its interval and a "
                 "significance test");
  // At least two files, with no upper limit, as the first is the base of the comparison; each name
  // is checked on its own.
  compareCommand->add_option("results", compare.files, "the results, A.json B.json [C.json ...]")
      ->required()
      ->expected(2, -1)
      ->check(FileNameError);
  compareCommand->add_option("--json", compare.json, "also write the comparison as JSON to FILE (- : standard output)")
      ->check(FileNameError);
  compareCommand
      ->add_option("--markdown", compare.markdown, "also write it as a Markdown table to FILE (- : standard output)")
      ->check(FileNameError);
  compareCommand->add_option("--csv", compare.csv, "also write it as CSV to FILE (- : standard output)")
      ->check(FileNameError);

  // CallForHelp and CallForVersion derive from ParseError in CLI11, so their handlers must stand
  // before its own, or help would be reported as a bad command line.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Each command's own help; run's options live on the program itself.
    parsed.exitCode = 0;
    // The program's help is the starting text; a command that had been reached when help was asked
    // for replaces it below.
    parsed.output = app.get_formatter()->make_help(&app, "orvmark", CLI::AppFormatMode::Normal);
    if (runCommand->parsed()) {
      // Run's own help would list no options, so its text is put together from the program's
      // option groups.
      parsed.output = runCommand->get_description() + "\nUsage: orvmark run [OPTIONS]\n" +
                      CLI::Formatter().make_groups(&app, CLI::AppFormatMode::Normal) + "\n";
    }
    if (infoCommand->parsed()) parsed.output = infoCommand->help("orvmark");
    if (compareCommand->parsed()) parsed.output = compareCommand->help("orvmark");
    const std::string longRunHelp = LongRunHelp(longRuns);
    if (!longRunHelp.empty()) parsed.output = longRunHelp;
    return parsed;
  } catch (const CLI::CallForVersion&) {
    parsed.exitCode = 0;
    parsed.output = "orvmark " + version + "\n";
    return parsed;
  } catch (const CLI::ParseError& e) {
    parsed.exitCode = ExitRefused;
    parsed.error = "orvmark: " + OneLine(e.what());
    return parsed;
  }
  if (*infoCommand) {
    parsed.command = Command::Info;
    // The option named is the first in the order of RunOptionNames, not of typing: "info --json x
    // --kernel auto" is refused for --kernel.
    for (const char* name : RunOptionNames) {
      if (app.get_option(name)->count() > 0) {
        parsed.exitCode = ExitRefused;
        parsed.error = std::string("orvmark: info takes no ") + name;
        break;
      }
    }
  }
  if (*compareCommand) {
    parsed.command = Command::Compare;
    // Compare does not fall through, so its own --json, --markdown and --csv leave these counts at
    // zero; only options given before the word compare are caught.
    for (const char* name : RunOptionNames) {
      if (app.get_option(name)->count() > 0) {
        parsed.exitCode = ExitRefused;
        parsed.error = std::string("orvmark: ") + name + " before compare belongs to run; give compare's options "
                       "after its name";
        break;
      }
    }
  }
  // Acts only if stress or scaling was parsed, so a refusal set above for info or compare is kept.
  SettleLongRunCommands(app, longRuns, parsed);
  return parsed;
}

}  // namespace orv::cli
