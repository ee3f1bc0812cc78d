#include "cli/command/prelude.h"

#include <iostream>
#include <stdexcept>

#include "cli/command/commands.h"
#include "cli/engine/planted_fault.h"
#include "cli/host/standard_streams.h"
#include "core/instruction_sets.h"

namespace orv::cli {
namespace {

// Thrown for input the program refuses; main turns it into one line and exit 2.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

KernelId ChooseKernel(const std::string& name) {
  const InstructionSets& sets = ProcessorInstructionSets;
  if (name == "auto") {
    return WidestTestedKernel(sets);
  }
  const std::optional<KernelId> kernel = KernelNamed(name);
  if (!kernel) throw Refusal("there is no kernel " + name);
  if (!KernelRuns(*kernel, sets)) {
    const std::string why = std::string(ForeignArchitecture(*kernel, sets).value_or(FactsOf(*kernel).unit));
    throw Refusal("this processor cannot run the " + name + " kernel (" + why + ")");
  }
  if (BodiesOf(*kernel) == nullptr) throw Refusal("the " + name + " kernel is not built into this program");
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
  for (size_t i = 1; i < names.size(); ++i) help += (i + 1 == names.size() ? " or " : ", ") + names[i];
  return help;
}

CLI::Validator KernelNameCheck() {
  const std::vector<std::string> names = KernelNames();
  std::string members = "{";
  for (size_t i = 0; i < names.size(); ++i) members += (i ? "," : "") + names[i];
  members += "}";
  return CLI::Validator(
      [members](std::string& name) -> std::string {
        if (name == "auto" || KernelNamed(name)) return std::string();
        return name + " not in " + members;
      },
      members);
}

int Refuse(const std::string& message) {
  std::cerr << "orvmark: " << message << '\n';
  return ExitRefused;
}

std::optional<RowFault> PlantedFaultOfOneRun() {
  const std::optional<PlantedFault> planted = PlantedFaultOfThisBuild();
  if (planted && planted->run == 1) return planted->row;
  return std::nullopt;
}

std::string ProcessorList(const std::vector<int>& processors) {
  std::string text;
  for (size_t i = 0; i < processors.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(processors[i]);
  }
  return text;
}

std::string KernelText(KernelId kernel) {
  const KernelFacts& facts = FactsOf(kernel);
  return std::string(facts.name) + " (" + std::string(facts.unit) + ")";
}

bool ReportLost() {
  const std::optional<std::string> error = StandardOutputError();
  if (!error) return false;
  static bool told = false;
  if (!told) std::cerr << "orvmark: cannot write standard output: " << *error << '\n';
  told = true;
  return true;
}

int DeliverJson(const nlohmann::ordered_json& json, bool toStdout, PendingFile* file) {
  const std::string text = json.dump(2) + "\n";
  if (toStdout) {
    std::cout << text;
    return ReportLost() ? ExitReportLost : ExitValid;
  }
  if (!file) return ExitValid;
  try {
    file->Commit(text);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  return ExitValid;
}

}  // namespace orv::cli
