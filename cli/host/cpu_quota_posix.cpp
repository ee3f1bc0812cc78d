// Linux: the process's CPU quota is its control groups'.
#include "cli/host/processor_budget.h"

namespace orv::cli {

std::optional<CpuQuota> ReadCpuQuota(const CgroupFiles& files) { return ReadCgroupQuota(files); }

}  // namespace orv::cli
