// Windows: the processors of the process, numbered across the processor
// groups (processor_topology.h). A process of current Windows may span
// every group (GetProcessGroupAffinity lists them), and then has every
// active processor of each; a process in one group has its affinity mask
// there (GetProcessAffinityMask; under Wine the mask of the Linux process,
// as taskset set it), or, where that is the whole group, the whole machine
// (ProcessorTopology::ProcessAffinities). Its default CPU sets, where it has any,
// narrow them (GetProcessDefaultCpuSets and GetSystemCpuSetInformation,
// looked up in kernel32 at run time: Windows before 10 and some Wine
// versions lack them; mingw-w64's headers do not declare them, so
// SYSTEM_CPU_SET_INFORMATION's documented layout is written out here). CPU
// sets that leave none of the affinity's processors are disregarded, as
// Windows itself lets the affinity win over them.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "cli/host/processor_budget.h"
#include "cli/host/processor_topology_win32.h"

namespace orv::cli {
namespace {

using GetProcessDefaultCpuSetsFunction = BOOL(WINAPI*)(HANDLE, PULONG, ULONG, PULONG);
using GetSystemCpuSetInformationFunction = BOOL(WINAPI*)(void*, ULONG, PULONG, HANDLE, ULONG);

// SYSTEM_CPU_SET_INFORMATION { DWORD Size; CPU_SET_INFORMATION_TYPE Type;
// struct { DWORD Id; WORD Group; BYTE LogicalProcessorIndex; ... } CpuSet; }
constexpr size_t CpuSetSize = 0;
constexpr size_t CpuSetType = 4;
constexpr size_t CpuSetId = 8;
constexpr size_t CpuSetGroup = 12;
constexpr size_t CpuSetProcessorIndex = 14;
constexpr size_t CpuSetHeader = 15;  // enough to read the fields above
constexpr DWORD CpuSetInformation = 0;

template <class Function>
Function Kernel32Function(const char* name) {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const FARPROC found = kernel32 == nullptr ? nullptr : GetProcAddress(kernel32, name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

template <class T>
T At(const std::vector<unsigned char>& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The process's groups, each with the processors it may use there. Wine 8
// does not implement GetProcessGroupAffinity (one group is all it has): the
// process is then in the calling thread's group.
std::vector<GroupAffinity> ProcessGroups(const ProcessorTopology& topology) {
  const HANDLE process = GetCurrentProcess();
  USHORT count = 0;
  GetProcessGroupAffinity(process, &count, nullptr);
  std::vector<USHORT> groups(count);
  if (count == 0 || !GetProcessGroupAffinity(process, &count, groups.data())) groups.clear();
  groups.resize(std::min<size_t>(groups.size(), count));
  if (groups.empty()) {
    GROUP_AFFINITY thread{};
    groups.push_back(GetThreadGroupAffinity(GetCurrentThread(), &thread) ? thread.Group : 0);
  }
  DWORD_PTR mask = 0;
  DWORD_PTR system = 0;
  if (groups.size() == 1 && GetProcessAffinityMask(process, &mask, &system) && mask != 0) {
    return topology.ProcessAffinities({groups.front(), static_cast<uint64_t>(mask)});
  }
  std::vector<GroupAffinity> affinities;
  for (const GroupAffinity& g : topology.Groups()) {
    if (std::find(groups.begin(), groups.end(), g.group) != groups.end()) affinities.push_back(g);
  }
  return affinities;
}

// The processors of the process's default CPU sets as affinities; none
// where it has none, or where Windows cannot say.
std::optional<std::vector<GroupAffinity>> DefaultCpuSets() {
  const auto getDefault = Kernel32Function<GetProcessDefaultCpuSetsFunction>("GetProcessDefaultCpuSets");
  const auto getSystem = Kernel32Function<GetSystemCpuSetInformationFunction>("GetSystemCpuSetInformation");
  if (getDefault == nullptr || getSystem == nullptr) return std::nullopt;
  const HANDLE process = GetCurrentProcess();
  ULONG required = 0;
  if (getDefault(process, nullptr, 0, &required) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || required == 0) {
    return std::nullopt;  // TRUE with none asked for: no default sets
  }
  std::vector<ULONG> ids(required);
  if (!getDefault(process, ids.data(), required, &required)) return std::nullopt;
  ids.resize(std::min<size_t>(ids.size(), required));

  ULONG length = 0;
  getSystem(nullptr, 0, &length, process, 0);
  std::vector<unsigned char> info(length);
  if (length == 0 || !getSystem(info.data(), length, &length, process, 0)) return std::nullopt;
  std::map<ULONG, GroupProcessor> where;
  const size_t end = std::min<size_t>(info.size(), length);
  for (size_t offset = 0; offset + CpuSetHeader <= end;) {
    const DWORD size = At<DWORD>(info, offset + CpuSetSize);
    if (size < CpuSetHeader || size > end - offset) break;
    if (At<DWORD>(info, offset + CpuSetType) == CpuSetInformation) {
      where[At<DWORD>(info, offset + CpuSetId)] = {At<WORD>(info, offset + CpuSetGroup),
                                                   At<BYTE>(info, offset + CpuSetProcessorIndex)};
    }
    offset += size;
  }
  std::vector<GroupAffinity> sets;
  for (const ULONG id : ids) {
    const auto found = where.find(id);
    if (found == where.end() || found->second.bit >= 64) continue;
    sets.push_back({found->second.group, uint64_t{1} << found->second.bit});
  }
  return sets;
}

}  // namespace

std::vector<int> AffinityProcessors() {
  const std::optional<ProcessorTopology>& topology = SystemProcessorTopology();
  if (!topology) return {};
  const std::vector<int> process = topology->Allowed(ProcessGroups(*topology));
  const std::optional<std::vector<GroupAffinity>> sets = DefaultCpuSets();
  if (!sets) return process;
  const std::vector<int> inSets = topology->Allowed(*sets);
  std::vector<int> both;
  for (const int n : process) {
    if (std::find(inSets.begin(), inSets.end(), n) != inSets.end()) both.push_back(n);
  }
  return both.empty() ? process : both;
}

}  // namespace orv::cli
