/*
 * Shared ground of the commands: it settles what a run will use (kernel, processors, threads,
 * planted fault) before it starts, and carries results to standard output and files after it ends.
 * Bad choices of kernel are thrown as Refusal, while failed deliveries are turned into exit codes
 * here. Outputs does its work in two steps, checking all targets when it is made and writing only
 * in Deliver, so a command can refuse conflicting options before its long work.
 */
#include "cli/command/prelude.h"

#include <iostream>
#include <stdexcept>

#include "cli/command/commands.h"
#include "cli/engine/planted_fault.h"
#include "cli/host/processor_budget.h"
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
  // The checks run from general to particular: a known name, a processor that can run it, then a
  // body in this program. The reason given is what ForeignArchitecture returns or, for a kernel of
  // this architecture, the unit it needs.
  if (!KernelRuns(*kernel, sets)) {
    const std::string why = std::string(ForeignArchitecture(*kernel, sets).value_or(FactsOf(*kernel).unit));
    throw Refusal("this processor cannot run the " + name + " kernel (" + why + ")");
  }
  if (BodiesOf(*kernel) == nullptr) throw Refusal("the " + name + " kernel is not built into this program");
  return *kernel;
}

std::vector<std::string> KernelNames() {
  // "auto" must stay first: KernelOptionHelp describes it in words and starts its list at index 1.
  std::vector<std::string> names{"auto"};
  for (const KernelBodies& bodies : BuiltInKernels()) names.emplace_back(FactsOf(bodies.id).name);
  return names;
}

std::string KernelOptionHelp() {
  const std::vector<std::string> names = KernelNames();
  std::string help = "auto (the widest kernel this processor runs)";
  // The last name is joined with " or ", the others with commas: names auto, a, b, c give "auto
  // (...), a, b or c", and auto, a give "auto (...) or a".
  for (size_t i = 1; i < names.size(); ++i) help += (i + 1 == names.size() ? " or " : ", ") + names[i];
  return help;
}

std::vector<int> SettleRunContext(const RunOptions& options, ResultContext& context) {
  context.kernel = ChooseKernel(options.kernel);
  std::vector<int> processors = AffinityProcessors();
  const std::optional<CpuQuota> quota = ReadCpuQuota();
  if (quota) context.quotaProcessors = quota->Processors();
  context.availableProcessors = DefaultThreads(static_cast<int>(processors.size()), quota);
  // An explicit --threads wins over the default, even above the number of processors;
  // availableProcessors keeps the default beside it. The full processor list is returned, not cut
  // to the thread count.
  context.threads = options.threads.value_or(context.availableProcessors);
  context.passes = options.passes;
  context.warmupPasses = options.warmup;
  return processors;
}

StressPlan StressPlanOf(const StressOptions& options, std::optional<int>& quotaProcessors) {
  StressPlan plan;
  plan.kernel = ChooseKernel(options.kernel);
  plan.processors = AffinityProcessors();
  const std::optional<CpuQuota> quota = ReadCpuQuota();
  // Cleared first, so without a quota the caller does not keep a value from before.
  quotaProcessors.reset();
  if (quota) quotaProcessors = quota->Processors();
  plan.threads = options.threads.value_or(DefaultThreads(static_cast<int>(plan.processors.size()), quota));
  plan.duration = options.duration;
  plan.fault = PlantedFaultOfOneRun();
  return plan;
}

// Copies the plan's settled values, not the options, so "auto" is recorded as the kernel chosen
// and an absent --threads as the actual count.
void SettleStressContext(BenchmarkResult& result, const StressPlan& plan, const std::string& version,
                         const MachineFacts& machine) {
  result.context.command = "stress";
  result.context.version = version;
  result.context.processor = machine.brand;
  result.context.machine = machine;
  result.context.kernel = plan.kernel;
  result.context.threads = plan.threads;
  result.context.duration = plan.duration;
}

CLI::Validator KernelNameCheck() {
  const std::vector<std::string> names = KernelNames();
  std::string members = "{";
  for (size_t i = 0; i < names.size(); ++i) members += (i ? "," : "") + names[i];
  members += "}";
  return CLI::Validator(
      [members](std::string& name) -> std::string {
        // Accepts any kernel name known to KernelNamed, even one not built in, so that
        // ChooseKernel can refuse it with the precise reason; the list in the message holds only
        // auto and the built-in ones.
        if (name == "auto" || KernelNamed(name)) return std::string();
        return name + " not in " + members;
      },
      members);
}

int Refuse(const std::string& message) {
  // Returns the code as well as printing, so callers can write return Refuse(...).
  std::cerr << "orvmark: " << message << '\n';
  return ExitRefused;
}

std::optional<RowFault> PlantedFaultOfOneRun() {
  const std::optional<PlantedFault> planted = PlantedFaultOfThisBuild();
  // A command with a single run counts it as run 1; a fault planted for a later run is ignored.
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
  // The line is printed once for the whole process, but each call still returns true while the
  // error stands, so callers can ask repeatedly.
  static bool told = false;
  if (!told) std::cerr << "orvmark: cannot write standard output: " << *error << '\n';
  told = true;
  return true;
}

int DeliverJson(const nlohmann::ordered_json& json, bool toStdout, PendingFile* file) {
  const std::string text = json.dump(2) + "\n";
  // Standard output takes precedence over file; with neither, nothing was asked for and the result
  // is valid.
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

Outputs::Outputs(const std::vector<Request>& requests) {
  // Pointers into requests, used only within this constructor.
  std::vector<const Request*> files;
  for (const Request& request : requests) {
    if (!request.target) continue;
    if (*request.target == "-") {
      // Only one option may have standard output: a second "-" is refused with both options named.
      if (!stdoutOption_.empty()) {
        throw std::runtime_error(stdoutOption_ + " and " + request.option +
                                 " both ask for standard output; one of them can have it");
      }
      stdoutOption_ = request.option;
      continue;
    }
    // One file cannot hold both; the one written last would win.
    for (const Request* earlier : files) {
      if (SameFileTarget(*earlier->target, *request.target)) {
        throw std::runtime_error(earlier->option + " and " + request.option + " name the same file: " + *request.target);
      }
    }
    files.push_back(&request);
  }
  // Pending files are made only after all requests have passed, so a conflict between the last two
  // does not leave one behind for the first.
  for (const Request* request : files) files_[request->option] = std::make_unique<PendingFile>(*request->target);
}

bool Outputs::Asked(const std::string& option) const { return stdoutOption_ == option || files_.count(option) > 0; }

int Outputs::Deliver(const std::map<std::string, std::string>& texts) {
  if (!stdoutOption_.empty()) {
    // Texts are matched by option name, so the keys must be spelled exactly as in the requests.
    const auto text = texts.find(stdoutOption_);
    if (text != texts.end()) std::cout << text->second;
    // A lost standard output returns before the commit below, so no file is written then.
    if (ReportLost()) return ExitReportLost;
  }
  std::vector<std::pair<PendingFile*, const std::string*>> together;
  for (auto& [option, file] : files_) {
    const auto text = texts.find(option);
    if (text != texts.end()) {
      // Only borrowed pointers are collected: files_ still owns each file, and texts must live
      // until the commit is done.
      together.emplace_back(file.get(), &text->second);
    } else {
      file.reset();  // not written: its pending file goes
    }
  }
  try {
    CommitTogether(together);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  return ExitValid;
}

}  // namespace orv::cli
