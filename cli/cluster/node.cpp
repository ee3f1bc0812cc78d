/*
 * Collects a rank's machine facts with its clock measured before and after the runs, and reads
 * host and brand back from the rank's document.
 */
#include "cli/cluster/node.h"

#include "cli/host/measured_clock.h"

namespace orv::cli {
namespace {

// An empty list gives -1. Both measurements choose their processor here, so they compare the same
// one.
int ClockProcessor(const std::vector<int>& processors) { return processors.empty() ? -1 : processors.front(); }

}  // namespace

MachineFacts MachineBeforeRuns(const std::vector<int>& processors, std::optional<int> quotaProcessors,
                               KernelId kernel, const std::string& version) {
  const int clockProcessor = ClockProcessor(processors);
  MachineFacts machine =
      ReadMachine(clockProcessor, static_cast<int>(processors.size()), quotaProcessors, version);
  machine.instructionSet = FactsOf(kernel).unit;
  machine.measuredMhzBefore = MeasureClockMhz(clockProcessor);
  return machine;
}

void MeasureClockAfterRuns(MachineFacts& machine, const std::vector<int>& processors) {
  machine.measuredMhzAfter = MeasureClockMhz(ClockProcessor(processors));
}

NodeFacts NodeOf(const std::string& host, const MachineFacts& machine) { return {host, machine.brand}; }

NodeFacts NodeOfDocument(const nlohmann::ordered_json& document) {
  // A missing host or brand gives an empty string; a missing "machine" throws.
  return {document.value("host", ""), document.at("machine").value("brand", "")};
}

}  // namespace orv::cli
