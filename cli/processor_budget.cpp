/*
 * Works out a default worker count from two limits read from Linux. The affinity mask gives a list
 * of processors; the control group files give an optional quota, which is converted to processors
 * by rounding up. DefaultThreads takes the smaller of the two, and a limit that cannot be read
 * drops out instead of failing the run.
 */
#include "cli/processor_budget.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>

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
  // Turns version 1's quota of -1 into no quota, and keeps a zero period from reaching the
  // division in Processors.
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
  // eof tells that the digits used up the whole word: "1.5" stops at the point and is refused.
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

}  // namespace

std::vector<int> AffinityProcessors() {
  std::vector<int> processors;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return processors;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &allowed)) processors.push_back(i);
  }
  return processors;
}

int CpuQuota::Processors() const {
  // 150000 over 100000 gives 1 and a remainder, so 2; 50000 over 100000 gives 0 and a remainder,
  // so 1.
  const int64_t whole = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<int>(std::clamp<int64_t>(whole, 1, 1 << 20));
}

std::optional<CpuQuota> ReadCpuQuota(const fs::path& root) {
  std::error_code ignored;
  // An existing cpu.max settles the matter: if it sets no limit, the version 1 files are not
  // tried.
  if (fs::exists(root / "cpu.max", ignored)) return ReadVersion2(root / "cpu.max");
  for (const char* directory : {"cpu", "cpu,cpuacct"}) {
    if (fs::exists(root / directory / "cpu.cfs_quota_us", ignored)) return ReadVersion1(root / directory);
  }
  return std::nullopt;
}

int DefaultThreads(int affinityProcessors, const std::optional<CpuQuota>& quota) {
  // The count is 0 when the affinity call failed and the list stayed empty.
  int threads = std::max(affinityProcessors, 1);
  if (quota) threads = std::min(threads, quota->Processors());
  return threads;
}

}  // namespace orv::cli
