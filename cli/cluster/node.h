// What a rank tells of the node it runs on: its host name and the machine
// record every orvmark result carries (cli/host/machine.h), read the way
// orvmark reads it (MachineBeforeRuns), once before the first timed run, its
// clock measured before and after. Each rank's document has "host" beside orvmark's own
// keys, its "machine" object among them; rank 0's table reads the host and
// the processor back from there.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "cli/host/machine.h"

namespace orv::cli {

struct NodeFacts {
  std::string host;       // gethostname
  std::string processor;  // the machine's brand string
};

// The host and the machine's brand.
NodeFacts NodeOf(const std::string& host, const MachineFacts& machine);

// The same read back from a rank's document: its "host" and its
// "machine"'s "brand".
NodeFacts NodeOfDocument(const nlohmann::ordered_json& document);

}  // namespace orv::cli
