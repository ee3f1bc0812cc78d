// Linux: the machine's facts from the system's own /proc and /sys.
#include "cli/host/machine_files.h"
#include "cli/host/machine_source.h"

namespace orv::cli {

MachineFacts MachineFromSystem(int processor) { return MachineFromFiles("/", processor); }

}  // namespace orv::cli
