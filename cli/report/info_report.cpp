/*
 * Writes the text that tells what this machine offers the benchmark: processor, instruction sets,
 * kernels, processors to run on, CPU quota and default thread count. InfoText works from the facts
 * it is handed and adds one labelled part after another, with InstructionSetsText and KernelLine
 * wording the vector sets and each kernel's row. The same InstructionSets value decides which
 * kernels are listed and whether each is said to run here.
 */
#include "cli/report/info_report.h"

#include <algorithm>
#include <cstdio>

#include "cli/engine/kernel_table.h"
#include "cli/report/machine_report.h"
#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

// "x86: AVX, AVX2, AVX-512", "64-bit ARM: NEON, SVE (256-bit vectors)": what the kernels may use here.
std::string InstructionSetsText(const InstructionSets& sets) {
  std::vector<std::string> found;
  std::string text;
  // Only the flags of the matching architecture are looked at. SVE's length is held in bytes and
  // shown in bits: 32 bytes read "256-bit vectors".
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
  // The first name follows a colon and the later ones a comma, giving "x86: AVX, AVX2".
  for (size_t i = 0; i < found.size(); ++i) text += (i ? ", " : ": ") + found[i];
  return text;
}

// "  avx2      AVX2     4 doubles a vector: runs here".
std::string KernelLine(KernelId kernel, const InstructionSets& sets) {
  const KernelFacts& facts = FactsOf(kernel);
  // Running on this processor and being built in are separate questions, so a row can say "runs
  // here, not built in".
  std::string state = KernelRuns(kernel, sets) ? "runs here" : "not on this processor";
  if (BodiesOf(kernel) == nullptr) state += ", not built in";
  // SVE's vectors are as long as this processor makes them.
  const int doubles = DoublesPerVector(kernel, sets);
  // Zero doubles means the length is not known here. The blank after "double" makes it as long as
  // "doubles", which keeps the rows aligned.
  const std::string vector =
      doubles == 0 ? "scalable vectors" : Counted(static_cast<uint64_t>(doubles), "double ", "doubles") + " a vector";
  char line[160];
  // The name and unit are padded on the right to form columns. snprintf cuts a row at 159
  // characters rather than writing past the buffer.
  std::snprintf(line, sizeof line, "  %-9s %-8s %s: %s", std::string(facts.name).c_str(),
                std::string(facts.unit).c_str(), vector.c_str(), state.c_str());
  return line;
}

}  // namespace

std::string InfoText(const InfoFacts& facts) {
  std::string text = "orvmark " + facts.version + "\n";
  text += "Processor:          " + facts.machine.brand + "\n";
  // The labels in this function are padded to 20 characters, the same number passed here.
  text += MachineLines(facts.machine, 20);
  text += "Instruction sets:   " + InstructionSetsText(facts.sets) + "\n";
  text += "Kernels:\n";
  // Those of this processor's architecture and the portable one, widest
  // first, those not built in too.
  for (const KernelId kernel : AllKernels) {
    if (!ForeignArchitecture(kernel, facts.sets)) text += KernelLine(kernel, facts.sets) + "\n";
  }
  text += "auto picks:         " + std::string(FactsOf(facts.autoKernel).name) + "\n";
  text += "Logical processors: " + std::to_string(facts.processors.size()) + " in the affinity mask";
  if (!facts.processors.empty()) {
    // Sorts a copy, since the order of facts.processors has a meaning of its own. For 0, 2, 1, 3
    // the sorted copy differs, so the given order is added after the ranges.
    std::vector<int> ascending = facts.processors;
    std::sort(ascending.begin(), ascending.end());
    text += " (" + RangeList(ascending) + ")";
    if (ascending != facts.processors) text += ", taken in the order " + ProcessorList(facts.processors);
  }
  text += "\n";
  // The first of each kind in the order: where the one-core runs go.
  std::vector<std::string> oneCore;
  // Uses the processors in their given order, not the sorted copy. The kind is named only where
  // the machine has more than one.
  for (const KindProcessor& first : FirstOfEachKind(facts.machine.coreKinds, facts.processors)) {
    oneCore.push_back("processor " + std::to_string(first.processor) +
                      (facts.machine.coreKinds.size() > 1 ? " (" + first.kind + ")" : ""));
  }
  if (!oneCore.empty()) text += "One-core runs on:   " + Joined(oneCore, ", ") + "\n";
  if (facts.quota) {
    const CpuQuota& quota = *facts.quota;
    text += "CPU quota:          " + std::to_string(quota.quota) + " us per " + std::to_string(quota.period) +
            " us (" + quota.file.string() + "): " +
            Counted(static_cast<uint64_t>(quota.Processors()), "processor", "processors") + "\n";
  } else {
    text += "CPU quota:          none\n";
  }
  text += "Default threads:    " + std::to_string(facts.defaultThreads) + "\n";
  return text;
}

}  // namespace orv::cli
