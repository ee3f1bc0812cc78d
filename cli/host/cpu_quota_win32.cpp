// Windows: the CPU rate cap of the job object the process runs in
// (QueryInformationJobObject with no handle: the process's own job; it
// fails where the process is in none), read by JobObjectQuota against
// every active processor of the machine. Wine 8 implements no CPU rate
// control: there the query fails and the control groups' quota is all.
#include <windows.h>

#include "cli/host/processor_budget.h"

namespace orv::cli {
namespace {

std::optional<CpuQuota> ReadJobObjectQuota() {
  JOBOBJECT_CPU_RATE_CONTROL_INFORMATION info{};
  if (!QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &info, sizeof info, nullptr)) {
    return std::nullopt;
  }
  return JobObjectQuota(info.ControlFlags, info.CpuRate,
                        static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)));
}

static_assert(JOB_OBJECT_CPU_RATE_CONTROL_ENABLE == 0x1 && JOB_OBJECT_CPU_RATE_CONTROL_WEIGHT_BASED == 0x2 &&
              JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP == 0x4);

}  // namespace

std::optional<CpuQuota> ReadCpuQuota(const CgroupFiles& files) {
  const std::optional<CpuQuota> job = ReadJobObjectQuota();
  const std::optional<CpuQuota> groups = ReadCgroupQuota(files);
  if (job && groups) return groups->Processors() < job->Processors() ? groups : job;
  return job ? job : groups;
}

}  // namespace orv::cli
