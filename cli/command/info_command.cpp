#include "cli/command/commands.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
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

// "x86: AVX, AVX2, AVX-512", "64-bit ARM: NEON, SVE (256-bit vectors)": what the kernels may use here.
std::string InstructionSetsText(const InstructionSets& sets) {
  std::vector<std::string> found;
  std::string text;
  switch (sets.architecture) {
    case Architecture::X86:
      text = "x86";
      if (sets.avxState) found.emplace_back("AVX");
      if (sets.avx2) found.emplace_back("AVX2");
      if (sets.avx512) found.emplace_back("AVX-512");
      break;
    case Architecture::Aarch64:
      text = "64-bit ARM";
      if (sets.neon) found.emplace_back("NEON");
      if (sets.sve) found.emplace_back("SVE (" + std::to_string(sets.sveVectorBytes * 8) + "-bit vectors)");
      break;
    case Architecture::Other:
      return "none the kernels use";
  }
  if (found.empty()) return text + ": no vector set the kernels use";
  for (size_t i = 0; i < found.size(); ++i) text += (i ? ", " : ": ") + found[i];
  return text;
}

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
  std::cout << "Instruction sets:   " << InstructionSetsText(sets) << '\n';
  std::cout << "Kernels:\n";
  // Those of this processor's architecture and the portable one, widest
  // first, those not built in too.
  for (const KernelId k : AllKernels) {
    if (ForeignArchitecture(k, sets)) continue;
    const KernelFacts& facts = FactsOf(k);
    std::string state = KernelRuns(k, sets) ? "runs here" : "not on this processor";
    if (BodiesOf(k) == nullptr) state += ", not built in";
    if (!facts.countsTested) state += ", counts not yet tested";
    // SVE's vectors are as long as this processor makes them.
    const int doubles = DoublesPerVector(k, sets);
    const std::string vector = doubles == 0   ? "scalable vectors"
                               : doubles == 1 ? "1 double  a vector"
                                              : std::to_string(doubles) + " doubles a vector";
    char line[160];
    std::snprintf(line, sizeof line, "  %-9s %-8s %s: %s", std::string(facts.name).c_str(),
                  std::string(facts.unit).c_str(), vector.c_str(), state.c_str());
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
