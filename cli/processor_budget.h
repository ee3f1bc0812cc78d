// How many logical processors this process may use: the processors of its
// affinity mask, and a CPU quota of its control group if one is set. A
// quota of 1.5 processors allows work on two at a time, so it rounds up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orv::cli {

// The processors of the calling thread's affinity mask, in ascending order.
std::vector<int> AffinityProcessors();

struct CpuQuota {
  int64_t quota;   // microseconds of CPU time per period
  int64_t period;  // microseconds
  std::filesystem::path file;  // where it was read

  // The quota in processors, rounded up: at least 1.
  int Processors() const;
};

// The CPU quota under a cgroup file system mounted at root: cgroup v2's
// root/cpu.max ("QUOTA PERIOD", or "max PERIOD" for none), else cgroup v1's
// cpu.cfs_quota_us and cpu.cfs_period_us (quota -1 for none) in root/cpu or
// root/cpu,cpuacct. Nothing when no quota is set or the files are missing
// or unreadable.
std::optional<CpuQuota> ReadCpuQuota(const std::filesystem::path& root = "/sys/fs/cgroup");

// The workers a run gets by default: one per processor of the affinity
// mask, no more than the quota allows, and at least one.
int DefaultThreads(int affinityProcessors, const std::optional<CpuQuota>& quota);

}  // namespace orv::cli
