// How many logical processors this process may use: the processors of its
// affinity mask, and a CPU quota if one is set (a control group's on Linux,
// a job object's on Windows). A quota of 1.5 processors allows work on two
// at a time, so it rounds up. The affinity and the quota are each read in
// their system's own file (processor_affinity_*.cpp, cpu_quota_*.cpp); the
// control groups' files are read on every system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orv::cli {

// The processors this process may use, in ascending order. Linux: those of
// the calling thread's affinity mask. Windows: those of the process's
// processor groups (GetProcessGroupAffinity; of a process in one group, its
// affinity mask), narrowed to the process's default CPU sets where it has
// them, as numbered in processor_topology.h.
std::vector<int> AffinityProcessors();

struct CpuQuota {
  int64_t quota;   // microseconds of CPU time per period
  int64_t period;  // microseconds
  std::filesystem::path file;  // where it was read ("job object" for Windows' job object)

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
std::optional<CpuQuota> ReadCgroupQuota(const CgroupFiles& files);

// The process's CPU quota. Linux: its control groups' (ReadCgroupQuota).
// Windows: the CPU rate cap of the job object the process runs in
// (JobObjectQuota of every active processor), or the control groups' of `files`
// where theirs is tighter (on Windows itself there are none; under Wine,
// whose drive Z: is the Linux host's root, they may be the host's).
std::optional<CpuQuota> ReadCpuQuota(const CgroupFiles& files = {});

// The quota of a job object's CPU rate control, as Windows gives it
// (JOBOBJECT_CPU_RATE_CONTROL_INFORMATION): ControlFlags, and the DWORD of
// its union, CpuRate (or Weight; or MinRate in the low word and MaxRate in
// the high). Enabled with a hard cap, CpuRate; with a minimum and maximum
// rate, MaxRate: hundredths of a percent of `machineProcessors`, as CPU time
// a second. None where control is off, weight-based, or the rate is 0.
std::optional<CpuQuota> JobObjectQuota(uint32_t controlFlags, uint32_t rate, int machineProcessors);

// The workers a run gets by default: one per processor of the affinity
// mask, no more than the quota allows, and at least one.
int DefaultThreads(int affinityProcessors, const std::optional<CpuQuota>& quota);

}  // namespace orv::cli
