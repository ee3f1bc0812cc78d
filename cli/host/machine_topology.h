// The processor facts of a machine from its processor topology (Windows'):
// the counts of processors, cores, packages and NUMA nodes, SMT, and the
// caches of one processor.
#pragma once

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

}  // namespace orv::cli
