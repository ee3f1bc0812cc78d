/*
 * Puts together the record of the machine kept with a result. ReadMachine starts from the system's
 * facts and lays the processor's identity, this process's limits and the build over them.
 * MachineBeforeRuns adds the instruction set and the first clock; MeasureClockAfterRuns later
 * writes the second clock into the same record, and MeasuredMhz averages the two.
 */
#include "cli/host/machine.h"

#include "cli/host/machine_source.h"
#include "cli/host/measured_clock.h"
#include "cli/host/processor.h"

namespace orv::cli {

std::optional<double> MachineFacts::MeasuredMhz() const {
  // Clocks of 3000 and 3100 MHz give 3050; with neither measured, the last return hands back an
  // absent value.
  if (measuredMhzBefore && measuredMhzAfter) return (*measuredMhzBefore + *measuredMhzAfter) / 2;
  if (measuredMhzBefore) return measuredMhzBefore;
  return measuredMhzAfter;
}

BuildFacts BuildOfThisProgram(const std::string& version) {
  BuildFacts build;
  build.version = version;
  // clang defines __GNUC__ too, so it is asked first.
#if defined(__clang__)
  build.compiler = "clang";
  build.compilerVersion = std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
                          std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  build.compiler = "gcc";
  build.compilerVersion = std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
                          std::to_string(__GNUC_PATCHLEVEL__);
#else
  build.compiler = "unknown";
  build.compilerVersion = "unknown";
#endif
  return build;
}

MachineFacts ReadMachine(int processor, int processorsAllowed, std::optional<int> cpuQuotaProcessors,
                         const std::string& version) {
  const std::string brand = ProcessorBrand();
  // This fills the whole record, so it has to come before the assignments below, which would
  // otherwise be overwritten.
  MachineFacts facts = MachineFromSystem(processor, brand);
  facts.brand = brand;
  const ProcessorIdentity identity = ReadProcessorIdentity();
  facts.vendor = identity.vendor;
  facts.family = identity.family;
  facts.model = identity.model;
  facts.stepping = identity.stepping;
  facts.virtualMachine = identity.virtualMachine;
  facts.processorsAllowed = processorsAllowed;
  facts.cpuQuotaProcessors = cpuQuotaProcessors;
  facts.build = BuildOfThisProgram(version);
  return facts;
}

namespace {

// Both clock measurements take the front of the list, so they are of the same processor only if
// the caller passes the same list before and after the runs.
int ClockProcessor(const std::vector<int>& processors) { return processors.empty() ? -1 : processors.front(); }

}  // namespace

MachineFacts MachineBeforeRuns(const std::vector<int>& processors, std::optional<int> cpuQuotaProcessors,
                               const std::string& instructionSet, const std::string& version) {
  const int clockProcessor = ClockProcessor(processors);
  MachineFacts machine =
      ReadMachine(clockProcessor, static_cast<int>(processors.size()), cpuQuotaProcessors, version);
  machine.instructionSet = instructionSet;
  machine.measuredMhzBefore = MeasureClockMhz(clockProcessor);
  return machine;
}

void MeasureClockAfterRuns(MachineFacts& machine, const std::vector<int>& processors) {
  machine.measuredMhzAfter = MeasureClockMhz(ClockProcessor(processors));
}

}  // namespace orv::cli
