// Windows only: the machine's own processor topology, as
// GetLogicalProcessorInformationEx(RelationAll) gives it.
#pragma once

#include "cli/host/processor_topology.h"

namespace orv::cli {

// Read on the first call and kept (the processors of a running system do
// not change under orvmark); none where Windows gives no buffer that reads.
const std::optional<ProcessorTopology>& SystemProcessorTopology();

}  // namespace orv::cli
