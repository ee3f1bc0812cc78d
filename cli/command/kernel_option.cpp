/*
 * Links the kernel names people type to the kernel table and to what this processor can run.
 * KernelNameCheck tests only the name, while the line is parsed; ChooseKernel later decides
 * whether that kernel can run, so ProcessorInstructionSets must be known by then.
 */
#include "cli/command/kernel_option.h"

#include <stdexcept>

#include "cli/engine/kernel_table.h"
#include "core/instruction_sets.h"

namespace orv::cli {

KernelId ChooseKernel(const std::string& name) {
  const InstructionSets& sets = ProcessorInstructionSets;
  if (name == "auto") {
    return WidestKernel(sets);
  }
  const std::optional<KernelId> kernel = KernelNamed(name);
  if (!kernel) throw std::runtime_error("there is no kernel " + name);
  // Tested before the lookup of the bodies, so a kernel that is both unrunnable and not built in
  // is refused with the processor's reason.
  if (!KernelRuns(*kernel, sets)) {
    const std::string why = std::string(ForeignArchitecture(*kernel, sets).value_or(FactsOf(*kernel).unit));
    throw std::runtime_error("this processor cannot run the " + name + " kernel (" + why + ")");
  }
  if (BodiesOf(*kernel) == nullptr) throw std::runtime_error("the " + name + " kernel is not built into this program");
  return *kernel;
}

std::vector<std::string> KernelNames() {
  std::vector<std::string> names{"auto"};
  for (const KernelBodies& bodies : BuiltInKernels()) names.emplace_back(FactsOf(bodies.id).name);
  return names;
}

std::string KernelOptionHelp() {
  const std::vector<std::string> names = KernelNames();
  std::string help = "auto (the widest kernel this processor runs)";
  // Starts at 1 because "auto" already opens the text; the last name gets " or " and the others a
  // comma.
  for (size_t i = 1; i < names.size(); ++i) help += (i + 1 == names.size() ? " or " : ", ") + names[i];
  return help;
}

CLI::Validator KernelNameCheck() {
  const std::vector<std::string> names = KernelNames();
  std::string members = "{";
  for (size_t i = 0; i < names.size(); ++i) members += (i ? "," : "") + names[i];
  members += "}";
  // The list is captured by value, as the validator is used after this function has returned.
  return CLI::Validator(
      [members](std::string& name) -> std::string {
        if (name == "auto" || KernelNamed(name)) return std::string();
        return name + " not in " + members;
      },
      members);
}

void AddKernelListing(CLI::App& app) {
  app.add_flag_callback("--list-kernels", [] { throw KernelListingAsked(); })->group("");
}

std::string KernelListing() {
  // Comes first because the loop tests ProcessorInstructionSets, and the flag ends the parse
  // before any command runs.
  InitInstructionSets();
  std::string listing = "auto\n";
  for (const KernelBodies& bodies : BuiltInKernels()) {
    if (KernelRuns(bodies.id, ProcessorInstructionSets)) listing += std::string(FactsOf(bodies.id).name) + "\n";
  }
  return listing;
}

}  // namespace orv::cli
