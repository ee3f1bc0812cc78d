// Linux: the priority is the starter's to choose (nice); orvmark keeps it.
#include "cli/host/process_priority.h"

namespace orv::cli {

void RaiseProcessPriority() {}

}  // namespace orv::cli
