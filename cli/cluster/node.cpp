#include "cli/cluster/node.h"

#include <sys/utsname.h>

#include "cli/host/processor_brand.h"
#include "cli/host/processor_budget.h"

namespace orv::cli {

NodeFacts ThisNode(const std::string& host) {
  NodeFacts node;
  node.host = host;
  node.processor = ProcessorBrand();
  utsname names{};
  if (uname(&names) == 0) {
    node.system = std::string(names.sysname) + " " + names.release + " " + names.machine;
  }
  node.logicalProcessors = static_cast<int>(AffinityProcessors().size());
  return node;
}

nlohmann::ordered_json NodeJson(const NodeFacts& node) {
  return {{"host", node.host},
          {"processor", node.processor},
          {"system", node.system},
          {"logical_processors", node.logicalProcessors}};
}

NodeFacts NodeFromJson(const nlohmann::ordered_json& machine) {
  NodeFacts node;
  node.host = machine.value("host", "");
  node.processor = machine.value("processor", "");
  node.system = machine.value("system", "");
  node.logicalProcessors = machine.value("logical_processors", 0);
  return node;
}

}  // namespace orv::cli
