/*
 * Carries what a ProcessorTopology holds over into the two forms the rest of the program uses: the
 * fields of a MachineFacts, and one ProcessorKindFacts for each processor. Both functions leave
 * unknown values absent instead of storing 0 or a negative index.
 */
#include "cli/host/machine_topology.h"

namespace orv::cli {
namespace {

std::optional<int> Counted(int count) { return count > 0 ? std::optional<int>(count) : std::nullopt; }

}  // namespace

void SetTopologyFacts(const ProcessorTopology& topology, int processor, MachineFacts& facts) {
  facts.processorsOnline = Counted(static_cast<int>(topology.Processors().size()));
  facts.cores = Counted(topology.Cores());
  facts.sockets = Counted(topology.Packages());
  facts.numaNodes = Counted(topology.NumaNodes());
  // Without a core count nothing is said about SMT, since false would read as a known answer.
  if (facts.cores) facts.smt = topology.Smt();
  for (const TopologyCache& cache : topology.CachesOf(processor < 0 ? 0 : processor)) {
    // Kinds other than Data and Unified are passed over, so an instruction cache never sets a
    // size.
    const bool data = cache.kind == CacheKind::Data || cache.kind == CacheKind::Unified;
    if (cache.level == 1 && cache.kind == CacheKind::Data) facts.l1dBytes = cache.bytes;
    if (cache.level == 2 && data) facts.l2Bytes = cache.bytes;
    if (cache.level == 3 && data) facts.l3Bytes = cache.bytes;
  }
}

std::vector<ProcessorKindFacts> KindFactsOfTopology(const ProcessorTopology& topology) {
  std::vector<ProcessorKindFacts> facts;
  for (const TopologyProcessor& p : topology.Processors()) {
    ProcessorKindFacts f;
    f.processor = p.number;
    // A negative index means no core is known for this processor, so `core` stays unset.
    if (p.core >= 0) f.core = p.core;
    f.efficiencyClass = p.efficiencyClass;
    facts.push_back(f);
  }
  return facts;
}

}  // namespace orv::cli
