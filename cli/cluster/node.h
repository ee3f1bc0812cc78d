// What a rank tells of the node it runs on: its host name and the machine
// record every orvmark result carries (cli/host/machine.h), read the way
// orvmark reads it, once before the first timed run, its clock measured
// before and after. Each rank's document has "host" beside orvmark's own
// keys, its "machine" object among them; rank 0's table reads the host and
// the processor back from there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/host/machine.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

struct NodeFacts {
  std::string host;       // gethostname
  std::string processor;  // the machine's brand string
};

// The machine of this rank before its first timed run: the record of the
// processors of its affinity mask and its quota, the kernel's instruction
// set, and the clock of the first of those processors (the one its first
// worker is bound to).
MachineFacts MachineBeforeRuns(const std::vector<int>& processors, std::optional<int> quotaProcessors,
                               KernelId kernel, const std::string& version);

// The clock of that processor again, after the last timed run.
void MeasureClockAfterRuns(MachineFacts& machine, const std::vector<int>& processors);

// The host and the machine's brand.
NodeFacts NodeOf(const std::string& host, const MachineFacts& machine);

// The same read back from a rank's document: its "host" and its
// "machine"'s "brand".
NodeFacts NodeOfDocument(const nlohmann::ordered_json& document);

}  // namespace orv::cli
