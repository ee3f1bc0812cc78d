// Windows: each processor's kind from the processor topology
// (SystemProcessorTopology): its core and its core's efficiency class, the
// higher the faster. Windows tells no capacity, part, ranking or clock of a
// processor here; a part of one class (every one but Intel's hybrid parts,
// and Wine's machine) is one kind.
#include "cli/host/core_kinds.h"
#include "cli/host/machine_topology.h"
#include "cli/host/processor_topology_win32.h"

namespace orv::cli {

std::vector<ProcessorKindFacts> ReadProcessorKindFacts(const std::vector<int>&) {
  const std::optional<ProcessorTopology>& topology = SystemProcessorTopology();
  return topology ? KindFactsOfTopology(*topology) : std::vector<ProcessorKindFacts>{};
}

ProcessorOrder ReadProcessorOrder(const std::vector<int>& allowed, const std::string& allAlikeName) {
  return ProcessorOrderOf(ReadProcessorKindFacts(allowed), allowed, allAlikeName);
}

}  // namespace orv::cli
