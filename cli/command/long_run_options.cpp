/*
 * Declares the stress and scaling subcommands and turns what CLI11 parsed for them into a chosen
 * command. The work falls around one parse: AddLongRunCommands binds the options before it,
 * LongRunHelp serves a request for help that interrupts it, and SettleLongRunCommands runs after
 * it succeeds. The validators here refuse a bad value during the parse itself, by returning a
 * reason; an empty string means the value is accepted.
 */
#include "cli/command/long_run_options.h"

#include "cli/command/prelude.h"
#include "cli/host/exit_codes.h"
#include "cli/report/chart.h"
#include "cli/report/duration.h"

namespace orv::cli {
namespace {

CLI::Validator ChartFile() {
  return CLI::Validator(
      [](std::string& name) {
        // The name is checked before its format, so an option's name taken as a value gets that
        // reason and not one about .png or .svg.
        const std::string error = FileNameError(name);
        if (!error.empty()) return error;
        return ChartFormatOf(name) ? std::string() : "the chart must be a .png or .svg file, not '" + name + "'";
      },
      "FILE.png|FILE.svg");
}

}  // namespace

CLI::Validator DurationText() {
  return CLI::Validator(
      [](std::string& text) {
        // The parsed duration is dropped here: the validator only accepts or refuses the text, and
        // SettleLongRunCommands parses it again for the value.
        std::string error;
        return ParseDuration(text, error) ? std::string() : error;
      },
      "DURATION");
}

std::string FileNameError(const std::string& name) {
  if (name.empty()) return "the file name is empty";
  // The length test lets a lone "-" through as standard output, while "--threads" is refused with
  // the advice to write ./--threads.
  if (name.size() > 1 && name.front() == '-') {
    return name + " is an option, not a file name (write ./" + name + " for a file of that name)";
  }
  return "";
}

void AddLongRunCommands(CLI::App& app, ParsedCommandLine& parsed, LongRunCommands& commands,
                        WholeNumberCheck wholeNumberIn) {
  // CLI11 keeps references to these fields and writes them during the parse, so parsed and
  // commands must outlive it and stay where they are. Defaults shown in the help are captured now,
  // from the values the structs already hold.
  StressOptions& stress = parsed.stress;
  commands.stress = app.add_subcommand(
      "stress", "a stability test: passes until the duration ends, every scene checked against its known sum");
  commands.stress
      ->add_option("--duration", commands.duration, "how long: whole hours, minutes and seconds (30s, 10m, 2h, 1h30m)")
      ->check(DurationText())
      ->capture_default_str();
  commands.stress->add_option("--kernel", stress.kernel, KernelOptionHelp())
      ->check(KernelNameCheck())
      ->capture_default_str();
  // Has no captured default: the optional stays empty when the option is absent, and StressPlanOf
  // then works out the count.
  commands.stress->add_option("--threads", stress.threads, "workers (default: every logical processor this process may use)")
      ->transform(wholeNumberIn(1, MaxThreads));
  commands.stress->add_option("--json", stress.json, "also write the summary as JSON to FILE (- : standard output, then alone)")
      ->check(FileNameError);

  ScalingOptions& scaling = parsed.scaling;
  commands.scaling = app.add_subcommand(
      "scaling", "speed at 1, 2, 4, ... threads and at every processor, as a table and a chart");
  commands.scaling->add_option("--kernel", scaling.kernel, KernelOptionHelp())
      ->check(KernelNameCheck())
      ->capture_default_str();
  commands.scaling->add_option("--passes", scaling.passes, "passes at each thread count; the speed is their median")
      ->transform(wholeNumberIn(1, MaxScalingPasses))
      ->capture_default_str();
  commands.scaling->add_option("--warmup", scaling.warmup, "untimed passes before those measured at each thread count (0: none)")
      ->transform(wholeNumberIn(0, MaxScalingPasses))
      ->capture_default_str();
  commands.scaling->add_option("--chart", scaling.chart, "draw speed against threads into FILE.png or FILE.svg")
      ->check(ChartFile());
  commands.scaling->add_option("--json", scaling.json, "also write the table as JSON to FILE (- : standard output, then alone)")
      ->check(FileNameError);
  commands.scaling->add_option("--markdown", scaling.markdown, "also write the table as Markdown to FILE (- : standard output)")
      ->check(FileNameError);
  commands.scaling->add_option("--csv", scaling.csv, "also write the table as CSV to FILE (- : standard output)")
      ->check(FileNameError);
}

std::string LongRunHelp(const LongRunCommands& commands) {
  for (const CLI::App* command : {commands.stress, commands.scaling}) {
    if (command->parsed()) return command->help("orvmark");
  }
  return "";
}

void SettleLongRunCommands(CLI::App& app, const LongRunCommands& commands, ParsedCommandLine& parsed) {
  const char* name = nullptr;
  if (*commands.stress) {
    parsed.command = Command::Stress;
    name = "stress";
    std::string error;
    // Without --duration the text is still the "10m" it started with, so there is a value to parse
    // either way.
    parsed.stress.duration = *ParseDuration(commands.duration, error);  // checked while parsing
  } else if (*commands.scaling) {
    parsed.command = Command::Scaling;
    name = "scaling";
  } else {
    // Neither long run was chosen: the command and any refusal already in parsed stay as they are.
    return;
  }
  // The run's options belong to run; given before a long run's name they would be lost.
  for (const char* option : RunOptionNames) {
    // Looks at the program's own options, not the subcommand's: "--threads 4 stress" counts here
    // and is refused, "stress --threads 4" does not. get_option throws for an unknown name, so
    // each entry of RunOptionNames must be declared on the app.
    if (app.get_option(option)->count() > 0) {
      parsed.exitCode = ExitRefused;
      parsed.error = std::string("orvmark: ") + option + " before " + name + " belongs to run; give " + name +
                     "'s options after its name";
      return;
    }
  }
}

}  // namespace orv::cli
