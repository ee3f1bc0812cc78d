#include "cli/command/commands.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <ranges>
#include <vector>

#include "cli/command/prelude.h"
#include "cli/engine/kernel_table.h"
#include "cli/host/machine.h"
#include "cli/host/measured_clock.h"
#include "cli/host/processor_brand.h"
#include "cli/host/processor_budget.h"
#include "cli/report/machine_report.h"
#include "cli/report/text_format.h"
#include "core/instruction_sets.h"

namespace orv::cli {
namespace {

std::string Named(KernelId kernel) { return std::string(FactsOf(kernel).name); }

}  // namespace

int InfoCommand(const std::string& version) {
  const InstructionSets& sets = ProcessorInstructionSets;
  const std::vector<int> processors = AffinityProcessors();
  const std::optional<CpuQuota> quota = ReadCpuQuota();
  std::cout << "orvmark " << version << '\n';
  std::cout << "Processor:          " << ProcessorBrand() << '\n';
  // The machine as every result tells it, the clock measured on the first
  // processor of the affinity mask.
  const int first = processors.empty() ? -1 : processors.front();
  MachineFacts machine = ReadMachine(first, static_cast<int>(processors.size()),
                                     quota ? std::optional<int>(quota->Processors()) : std::nullopt, version);
  machine.measuredMhzBefore = MeasureClockMhz(first);
  std::cout << MachineLines(machine, 20);
  std::cout << "Kernels:\n";
  // Widest first, those not built in too.
  for (const KernelId k : std::views::reverse(AllKernels)) {
    const KernelFacts& facts = FactsOf(k);
    std::string state = KernelRuns(k, sets) ? "runs here" : "not on this processor";
    if (BodiesOf(k) == nullptr) state += ", not built in";
    if (!facts.countsTested) state += ", counts not yet tested";
    char line[160];
    std::snprintf(line, sizeof line, "  %-9s %-8s %d double%s a vector: %s", std::string(facts.name).c_str(),
                  std::string(facts.unit).c_str(), facts.doublesPerVector, facts.doublesPerVector == 1 ? " " : "s",
                  state.c_str());
    std::cout << line << '\n';
  }
  // Every kernel whose counts are tested may be picked: the widest that this
  // processor and its operating system run.
  std::cout << "auto picks:         " << Named(ChooseKernel("auto")) << '\n';
  std::cout << "Logical processors: " << processors.size() << " in the affinity mask";
  if (!processors.empty()) {
    std::cout << " (";
    for (size_t i = 0; i < processors.size(); ++i) std::cout << (i ? "," : "") << processors[i];
    std::cout << ")";
  }
  std::cout << '\n';
  if (quota) {
    std::cout << "CPU quota:          " << quota->quota << " us per " << quota->period << " us ("
              << quota->file.string() << "): " << Counted(static_cast<uint64_t>(quota->Processors()), "processor", "processors")
              << '\n';
  } else {
    std::cout << "CPU quota:          none\n";
  }
  std::cout << "Default threads:    " << DefaultThreads(static_cast<int>(processors.size()), quota) << '\n';
  return ExitValid;
}

}  // namespace orv::cli
