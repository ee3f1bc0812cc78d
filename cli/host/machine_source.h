// The machine's facts from the system's own sources, each system's in its
// own file: Linux's /proc and /sys (MachineFromFiles of "/"), Windows'
// processor topology, memory status, version and power information
// (machine_source_win32.cpp says which fact comes from where).
#pragma once

#include <string>

#include "cli/host/machine.h"

namespace orv::cli {

// The facts MachineFromFiles lists, from this system; `processor` is the
// one whose caches and clocks are read (-1: the first). The core kinds are
// those of ReadProcessorOrder for the process's processors
// (AffinityProcessors), `allAlikeName` naming the one kind of processors all
// alike.
MachineFacts MachineFromSystem(int processor, const std::string& allAlikeName);

}  // namespace orv::cli
