#include "cli/host/processor_budget.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

// A whole number that is all of the text, blanks around it aside.
std::optional<int64_t> WholeNumber(std::istream& in) {
  int64_t value = 0;
  if (!(in >> value)) return std::nullopt;
  return value;
}

std::optional<CpuQuota> QuotaOf(int64_t quota, int64_t period, const fs::path& file) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  return CpuQuota{quota, period, file};
}

std::optional<CpuQuota> ReadVersion2(const fs::path& file) {
  std::ifstream in(file);
  std::string quota;
  if (!(in >> quota) || quota == "max") return std::nullopt;
  std::istringstream number(quota);
  const std::optional<int64_t> q = WholeNumber(number);
  const std::optional<int64_t> period = WholeNumber(in);
  if (!q || !period || !number.eof()) return std::nullopt;
  return QuotaOf(*q, *period, file);
}

std::optional<CpuQuota> ReadVersion1(const fs::path& directory) {
  std::ifstream quotaIn(directory / "cpu.cfs_quota_us");
  std::ifstream periodIn(directory / "cpu.cfs_period_us");
  const std::optional<int64_t> quota = WholeNumber(quotaIn);
  const std::optional<int64_t> period = WholeNumber(periodIn);
  if (!quota || !period) return std::nullopt;
  return QuotaOf(*quota, *period, directory / "cpu.cfs_quota_us");
}

// The process's group in each hierarchy: v2's from the line "0::PATH", v1's
// from the line "N:LIST:PATH" whose LIST names the cpu controller.
struct OwnGroups {
  std::string unified = "/";
  std::string cpu = "/";
};

OwnGroups ReadOwnGroups(const fs::path& self) {
  OwnGroups groups;
  std::ifstream in(self);
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) groups.unified = path;
    std::istringstream list(controllers);
    for (std::string c; std::getline(list, c, ',');) {
      if (c == "cpu") groups.cpu = path;
    }
  }
  return groups;
}

// The directories of a group and of every group above it, up to the mount
// point. Inside a container the group's own path may not exist under the
// mount; its files are then at the mount point, which is always included.
std::vector<fs::path> GroupAndAbove(const fs::path& mount, const std::string& group) {
  fs::path relative = fs::path(group).lexically_normal().relative_path();
  if (!relative.empty() && *relative.begin() == "..") relative.clear();
  std::vector<fs::path> directories;
  for (;;) {
    if (!relative.empty() && relative.filename().empty()) relative = relative.parent_path();  // "a/b/"
    directories.push_back(relative.empty() ? mount : mount / relative);
    if (relative.empty()) return directories;
    relative = relative.parent_path();
  }
}

struct Found {
  std::optional<CpuQuota> quota;
};

// Among the directories that have the file: the tightest quota (none if no
// quota is set in any). Nothing when no directory has the file.
template <class Read>
std::optional<Found> Tightest(const std::vector<fs::path>& directories, const char* file, Read read) {
  std::optional<Found> found;
  std::error_code ignored;
  for (const fs::path& directory : directories) {
    if (!fs::exists(directory / file, ignored)) continue;
    if (!found) found = Found{};
    const std::optional<CpuQuota> quota = read(directory / file);
    if (quota && (!found->quota || quota->Processors() < found->quota->Processors())) found->quota = quota;
  }
  return found;
}

}  // namespace

int CpuQuota::Processors() const {
  const int64_t whole = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<int>(std::clamp<int64_t>(whole, 1, 1 << 20));
}

std::optional<CpuQuota> ReadCgroupQuota(const CgroupFiles& files) {
  const OwnGroups groups = ReadOwnGroups(files.self);
  if (const std::optional<Found> v2 = Tightest(GroupAndAbove(files.root, groups.unified), "cpu.max", ReadVersion2)) {
    return v2->quota;
  }
  for (const char* mount : {"cpu", "cpu,cpuacct"}) {
    const std::optional<Found> v1 =
        Tightest(GroupAndAbove(files.root / mount, groups.cpu), "cpu.cfs_quota_us",
                 [](const fs::path& quotaFile) { return ReadVersion1(quotaFile.parent_path()); });
    if (v1) return v1->quota;
  }
  return std::nullopt;
}

std::optional<CpuQuota> JobObjectQuota(uint32_t controlFlags, uint32_t rate, int machineProcessors) {
  // JOB_OBJECT_CPU_RATE_CONTROL_*
  constexpr uint32_t Enable = 0x1;
  constexpr uint32_t WeightBased = 0x2;
  constexpr uint32_t HardCap = 0x4;
  constexpr uint32_t MinMaxRate = 0x10;
  constexpr int64_t Second = 1000000;  // microseconds
  constexpr int64_t Whole = 10000;     // hundredths of a percent
  if ((controlFlags & Enable) == 0 || (controlFlags & WeightBased) != 0 || machineProcessors <= 0) {
    return std::nullopt;
  }
  int64_t share = 0;
  if ((controlFlags & HardCap) != 0) {
    share = rate;
  } else if ((controlFlags & MinMaxRate) != 0) {
    share = rate >> 16;
  }
  if (share == 0) return std::nullopt;
  return CpuQuota{share * machineProcessors * (Second / Whole), Second, "job object"};
}

int DefaultThreads(int affinityProcessors, const std::optional<CpuQuota>& quota) {
  int threads = std::max(affinityProcessors, 1);
  if (quota) threads = std::min(threads, quota->Processors());
  return threads;
}

}  // namespace orv::cli
