// What a rank tells of the node it runs on: the host, the processor, the
// operating system's kernel and the logical processors it may use. This is
// the one place the machine record of every orvmark result plugs in: each
// rank's "machine" object is NodeJson's, and the table's host and processor
// are read from it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace orv::cli {

struct NodeFacts {
  std::string host;       // gethostname
  std::string processor;  // ProcessorBrand
  std::string system;     // the kernel: uname's sysname, release and machine, "Linux 6.1.0-18-amd64 x86_64"
  int logicalProcessors = 0;  // this rank's affinity mask
};

NodeFacts ThisNode(const std::string& host);

// {"host": ..., "processor": ..., "system": ..., "logical_processors": N}.
nlohmann::ordered_json NodeJson(const NodeFacts& node);

// The same facts read back from NodeJson's object.
NodeFacts NodeFromJson(const nlohmann::ordered_json& machine);

}  // namespace orv::cli
