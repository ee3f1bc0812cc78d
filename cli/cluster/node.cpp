/*
 * Pairs a host name with a processor brand, where a rank's document without "machine" throws.
 */
#include "cli/cluster/node.h"

namespace orv::cli {

NodeFacts NodeOf(const std::string& host, const MachineFacts& machine) { return {host, machine.brand}; }

NodeFacts NodeOfDocument(const nlohmann::ordered_json& document) {
  return {document.value("host", ""), document.at("machine").value("brand", "")};
}

}  // namespace orv::cli
