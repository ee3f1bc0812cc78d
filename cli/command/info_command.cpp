// orvmark info: the processor and the machine as every result tells them,
// the kernels of this architecture, and the processors this process may use.
#include <iostream>
#include <memory>

#include "cli/command/commands.h"
#include "cli/command/kernel_option.h"
#include "cli/command/options.h"
#include "cli/command/outputs.h"
#include "cli/host/exit_codes.h"
#include "cli/host/core_kinds.h"
#include "cli/host/machine.h"
#include "cli/host/processor.h"
#include "cli/host/processor_budget.h"
#include "cli/report/info_report.h"

namespace orv::cli {
namespace {

int InfoCommand(const std::string& version) {
  InfoFacts facts;
  facts.version = version;
  facts.sets = ProcessorInstructionSets;
  facts.processors = ReadProcessorOrder(AffinityProcessors(), ProcessorBrand()).processors;
  facts.quota = ReadCpuQuota();
  // The machine as every result tells it, the clock measured on the first
  // processor of the order, the one a run's one-core figure takes.
  facts.machine = MachineBeforeRuns(facts.processors,
                                    facts.quota ? std::optional<int>(facts.quota->Processors()) : std::nullopt, "",
                                    version);
  facts.defaultThreads = DefaultThreads(static_cast<int>(facts.processors.size()), facts.quota);
  // Every kernel may be picked: the widest that this processor and its
  // operating system run.
  facts.autoKernel = ChooseKernel("auto");
  std::cout << InfoText(facts);
  return ExitValid;
}

}  // namespace

Command AddInfoCommand(CLI::App& app, const std::string& version) {
  CLI::App* command =
      app.add_subcommand("info", "the processor, its kernels and the processors this process may use");
  // Run options given with info reach the program itself and are refused by name.
  command->fallthrough();
  const auto runOption = WatchRunOptions(app, *command);
  return {command, [command] { return command->help("orvmark"); },
          [runOption, version] {
            if (*runOption) return Refuse("info takes no " + **runOption);
            return InfoCommand(version);
          }};
}

}  // namespace orv::cli
