/*
 * Turns the command line into either a text with an exit code or a function to run.
 * ParseCommandLine lets each entry of Commands add itself to the app, then maps what CLI11 throws
 * to the output or error of the result. The validators here follow CLI11's convention: an empty
 * string accepts the value, any other is the reason for refusing it. Run's options sit on the app
 * itself, so those given with another command are noted during the parse and refused when that
 * command is run.
 */
#include "cli/command/options.h"

#include <charconv>
#include <vector>

#include "cli/command/commands.h"
#include "cli/command/duration.h"
#include "cli/command/kernel_option.h"
#include "cli/command/outputs.h"
#include "cli/host/exit_codes.h"
#include "cli/report/chart.h"

namespace orv::cli {

std::string OneLine(std::string message) {
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message;
}

CLI::Validator WholeNumberIn(int low, int high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  return CLI::Validator(
      [low, high, range](std::string& text) -> std::string {
        int value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // An out-of-range number still has its digits consumed up to end, so 99999999999 passes on
        // to the range message, while "12x" and "+5" stop early and are refused here.
        if (text.empty() || stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
          return "'" + text + "' is not a whole number";
        }
        // The error is tested before value, which from_chars leaves at 0 on overflow and which
        // could then pass for a number in range.
        if (error == std::errc::result_out_of_range || value < low || value > high) {
          return text + " is not from " + range;
        }
        text = std::to_string(value);
        return std::string();
      },
      "INT from " + range);
}

CLI::Validator DurationText() {
  return CLI::Validator(
      [](std::string& text) {
        std::string error;
        return ParseDuration(text, error) ? std::string() : error;
      },
      "DURATION");
}

std::string FileNameError(const std::string& name) {
  if (name.empty()) return "the file name is empty";
  if (name.size() > 1 && name.front() == '-') {
    return name + " is an option, not a file name (write ./" + name + " for a file of that name)";
  }
  return "";
}

CLI::Validator ChartFile() {
  return CLI::Validator(
      [](std::string& name) {
        const std::string error = FileNameError(name);
        if (!error.empty()) return error;
        const std::optional<ChartFormat> format = ChartFormatOf(name);
        if (!format) return "the chart must be a .png or .svg file, not '" + name + "'";
        const std::string unavailable = ChartFormatUnavailable(*format);
        // An empty reason is itself the acceptance, so it is returned as it is; only a real reason
        // gets the file name in front.
        return unavailable.empty() ? unavailable : name + ": " + unavailable;
      },
      "FILE.png|FILE.svg");
}

// Returns the first match in the order of RunOptionNames, not the order typed. Each of those names
// must already be an option of app, since get_option throws for one it does not know.
std::optional<std::string> RunOptionGiven(const CLI::App& app) {
  for (const char* name : RunOptionNames) {
    if (app.get_option(name)->count() > 0) return name;
  }
  return std::nullopt;
}

std::shared_ptr<const std::optional<std::string>> WatchRunOptions(CLI::App& app, CLI::App& command) {
  auto given = std::make_shared<std::optional<std::string>>();
  // Runs during the parse, while app still exists. The answer is held by a shared pointer because
  // the command's run reads it after ParseCommandLine has returned and app is gone.
  command.callback([&app, given] { *given = RunOptionGiven(app); });
  return given;
}

Command CommandAfterRunOptions(CLI::App& app, CLI::App* subcommand, std::function<int()> run) {
  const auto runOption = WatchRunOptions(app, *subcommand);
  // Copied now, because subcommand belongs to app and must not be touched by run later. The help
  // function does use the pointer, so it may be called only while app lives.
  const std::string name = subcommand->get_name();
  return {subcommand, [subcommand] { return subcommand->help("orvmark"); },
          [runOption, name, run = std::move(run)] {
            if (*runOption) {
              return Refuse(**runOption + " before " + name + " belongs to run; give " + name +
                            "'s options after its name");
            }
            return run();
          }};
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version) {
  ParsedCommandLine parsed;
  CLI::App app{"orvmark: the Mandelbrot benchmark's eight scenes on every processor, timed and checked", "orvmark"};
  app.set_version_flag("--version", "orvmark " + version);
  app.require_subcommand(0, 1);
  AddKernelListing(app);
  std::vector<Command> commands;
  for (const AddCommand add : Commands) commands.push_back(add(app, version));

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help of the command named, else the program's own.
    parsed.exitCode = ExitValid;
    parsed.output = app.get_formatter()->make_help(&app, "orvmark", CLI::AppFormatMode::Normal);
    for (const Command& command : commands) {
      // The help has to be rendered here, before the return destroys app and its subcommands.
      if (command.subcommand->parsed()) parsed.output = command.help();
    }
    return parsed;
  } catch (const CLI::CallForVersion&) {
    parsed.exitCode = ExitValid;
    parsed.output = "orvmark " + version + "\n";
    return parsed;
  } catch (const KernelListingAsked&) {
    parsed.exitCode = ExitValid;
    parsed.output = KernelListing();
    return parsed;
  } catch (const CLI::ParseError& e) {
    // Must stay the last catch: help, version and the kernel listing are ParseErrors to CLI11 too,
    // and would end here as refusals.
    parsed.exitCode = ExitRefused;
    parsed.error = "orvmark: " + OneLine(e.what());
    return parsed;
  }
  // The command named, or the first (run) where none is.
  parsed.run = commands.front().run;
  // At most one subcommand can be given, and a match replaces the default set above.
  for (const Command& command : commands) {
    if (*command.subcommand) parsed.run = command.run;
  }
  return parsed;
}

}  // namespace orv::cli
