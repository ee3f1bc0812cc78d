/*
 * Turns the arguments into a ClusterCommandLine with CLI11. The options are bound by reference to
 * the fields of the result, so a successful parse fills them in directly; durations are kept as
 * text until then and converted at the end. Help, version, the kernel listing and bad input leave
 * CLI11 as exceptions, and become an exit code and a text for the caller, since nothing is written
 * here.
 */
#include "cli/cluster/cluster_options.h"

#include <CLI/CLI.hpp>

#include "cli/command/duration.h"
#include "cli/command/kernel_option.h"
#include "cli/host/exit_codes.h"

namespace orv::cli {
namespace {

// The options both commands take: the kernel, the threads, the JSON and the time-out.
void AddSharedOptions(CLI::App& command, std::string& kernel, std::optional<int>& threads,
                      std::optional<std::string>& json, std::string& timeout) {
  command.add_option("--kernel", kernel, KernelOptionHelp())->check(CLI::IsMember(KernelNames()))->capture_default_str();
  // The optional stays empty unless the option is given, which keeps "every processor" apart from
  // a number. Unlike check, transform lets the validator replace the text before CLI11 converts it
  // to an int.
  command.add_option("--threads", threads, "workers on each rank (default: every logical processor the rank may use)")
      ->transform(WholeNumberIn(1, MaxThreads));
  command.add_option("--json", json,
                     "rank 0 also writes the result as JSON to FILE "
                     "(with -, to standard output, and the report to standard error)")
      ->check(FileNameError);
  command.add_option("--timeout", timeout, "how long a rank waits for the others before it ends the job (30s, 10m)")
      ->check(DurationText())
      ->capture_default_str();
}

}  // namespace

ClusterCommandLine ParseClusterCommandLine(int argc, const char* const* argv, const std::string& version) {
  ClusterCommandLine parsed;
  CLI::App app{"orvmark-mpi: the orvmark benchmark and stability test on every rank of an MPI job", "orvmark-mpi"};
  app.set_version_flag("--version", "orvmark-mpi " + version);
  // Exactly one command must be named, so after a successful parse whatever is not stress is run.
  app.require_subcommand(1, 1);
  AddKernelListing(app);
  // Both commands have a --timeout, each bound to its own text; only the chosen command's is
  // converted. These strings must outlive the parse, which writes to them through references.
  std::string runTimeout = "10m";
  std::string stressTimeout = "10m";
  std::string duration = "10m";

  RunOptions& run = parsed.run;
  CLI::App* runCommand = app.add_subcommand("run", "the benchmark on every rank at once, and the cluster's figure");
  AddSharedOptions(*runCommand, run.kernel, run.threads, run.json, runTimeout);
  runCommand->add_option("--runs", run.runs, "timed runs")->transform(WholeNumberIn(1, MaxRuns))->capture_default_str();
  runCommand->add_option("--passes", run.passes, "passes of the eight scenes a run")
      ->transform(WholeNumberIn(1, MaxPasses))
      ->capture_default_str();
  runCommand->add_option("--warmup", run.warmup, "untimed passes on every rank before the first timed run (0: none)")
      ->transform(WholeNumberIn(0, MaxPasses))
      ->capture_default_str();

  StressOptions& stress = parsed.stress;
  CLI::App* stressCommand =
      app.add_subcommand("stress", "the stability test on every rank at once, every wrong scene named by its rank");
  stressCommand
      ->add_option("--duration", duration, "how long: whole hours, minutes and seconds (30s, 10m, 2h, 1h30m)")
      ->check(DurationText())
      ->capture_default_str();
  AddSharedOptions(*stressCommand, stress.kernel, stress.threads, stress.json, stressTimeout);

  // CLI11's help and version exceptions are themselves ParseErrors, so their handlers must stand
  // before the general one, or asking for help would be refused as a bad command line.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    parsed.exitCode = ExitValid;
    parsed.output = app.help();
    // With a command before --help, that command's own options are shown: "run --help" gives the
    // help of run, with the program's name in front.
    for (const CLI::App* command : {runCommand, stressCommand}) {
      if (command->parsed()) parsed.output = command->help("orvmark-mpi");
    }
    return parsed;
  } catch (const CLI::CallForVersion&) {
    parsed.exitCode = ExitValid;
    parsed.output = "orvmark-mpi " + version + "\n";
    return parsed;
  } catch (const KernelListingAsked&) {
    parsed.exitCode = ExitValid;
    parsed.output = KernelListing();
    return parsed;
  } catch (const CLI::ParseError& e) {
    parsed.exitCode = ExitRefused;
    parsed.error = OneLine(e.what());
    return parsed;
  }
  // The checks above see only text given on the command line, so the three defaults must
  // themselves be durations that parse: the values below are dereferenced without a test.
  std::string error;
  if (*stressCommand) {
    parsed.command = ClusterCommand::Stress;
    parsed.stress.duration = *ParseDuration(duration, error);  // checked while parsing
    parsed.timeout = *ParseDuration(stressTimeout, error);
  } else {
    parsed.command = ClusterCommand::Run;
    parsed.timeout = *ParseDuration(runTimeout, error);
  }
  return parsed;
}

}  // namespace orv::cli
