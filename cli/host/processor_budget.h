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

// Where the control-group files are: the cgroup file system's mount point
// and the file naming the process's own groups.
struct CgroupFiles {
  std::filesystem::path root = "/sys/fs/cgroup";
  std::filesystem::path self = "/proc/self/cgroup";
};

// The tightest CPU quota of the process's control group and the groups
// above it. cgroup v2: cpu.max ("QUOTA PERIOD", or "max PERIOD" for none)
// in root/PATH and each directory above it up to root, PATH from the "0::"
// line of self. Only where no cpu.max is found, cgroup v1: cpu.cfs_quota_us
// and cpu.cfs_period_us (quota -1 for none) the same way under root/cpu or
// root/cpu,cpuacct, PATH from the line naming the cpu controller. Missing or
// unreadable files set no quota; inside a container, where the group's own
// files are at the mount point itself, root alone is read.
std::optional<CpuQuota> ReadCpuQuota(const CgroupFiles& files = {});

// The workers a run gets by default: one per processor of the affinity
// mask, no more than the quota allows, and at least one.
int DefaultThreads(int affinityProcessors, const std::optional<CpuQuota>& quota);

}  // namespace orv::cli
