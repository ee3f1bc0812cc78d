// The processor facts of a machine from its processor topology (Windows'):
// the counts of processors, cores, packages and NUMA nodes, SMT, the caches
// of one processor, and what tells each processor's kind.
#pragma once

#include <vector>

#include "cli/host/core_kinds.h"
#include "cli/host/machine.h"
#include "cli/host/processor_topology.h"

namespace orv::cli {

// Sets in `facts`: processorsOnline (every active processor), cores,
// sockets (packages), numaNodes (none where no record names a node), smt
// (some core runs two or more), and l1dBytes, l2Bytes, l3Bytes of
// `processor` (-1: processor 0): its level-1 data cache, its level-2 and
// level-3 unified (or data) caches. Counts of zero (no such records) stay
// absent.
void SetTopologyFacts(const ProcessorTopology& topology, int processor, MachineFacts& facts);

// One ProcessorKindFacts for each active processor, in the order of their
// numbers: its core (the index of its core record, absent where none names
// it) and its core's efficiency class; nothing else is known.
std::vector<ProcessorKindFacts> KindFactsOfTopology(const ProcessorTopology& topology);

}  // namespace orv::cli
