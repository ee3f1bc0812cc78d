// Windows: the machine's facts from Windows' own sources.
//   system         "Windows"
//   processors, cores, sockets, NUMA nodes, SMT, caches
//                  GetLogicalProcessorInformationEx (SystemProcessorTopology)
//   core kinds     the same: its cores' efficiency classes, as the runs'
//                  order has them (ReadProcessorOrder)
//   memory         GlobalMemoryStatusEx, ullTotalPhys
//   release        RtlGetVersion (ntdll, looked up at run time: GetVersionEx
//                  answers what the program's manifest claims, not the
//                  system), "MAJOR.MINOR.BUILD"
//   base clock     CallNtPowerInformation(ProcessorInformation), the
//                  processor's MaxMhz, which Windows fills with its rated
//                  clock (powrprof, looked up at run time)
// Windows tells nothing of a microcode revision, a frequency governor or a
// boost switch, nor of the highest clock with boost: those stay absent.
#include <windows.h>

#include <string>
#include <vector>

#include "cli/host/core_kinds.h"
#include "cli/host/machine_source.h"
#include "cli/host/machine_topology.h"
#include "cli/host/processor_budget.h"
#include "cli/host/processor_topology_win32.h"

namespace orv::cli {
namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
using CallNtPowerInformationFunction = LONG(WINAPI*)(int, void*, ULONG, void*, ULONG);

// POWER_INFORMATION_LEVEL's ProcessorInformation, and the
// PROCESSOR_POWER_INFORMATION it fills for each processor.
constexpr int ProcessorInformation = 11;
struct ProcessorPowerInformation {
  ULONG Number;
  ULONG MaxMhz;
  ULONG CurrentMhz;
  ULONG MhzLimit;
  ULONG MaxIdleState;
  ULONG CurrentIdleState;
};

template <class Function>
Function FunctionOf(HMODULE module, const char* name) {
  const FARPROC found = module == nullptr ? nullptr : GetProcAddress(module, name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

std::optional<std::string> WindowsRelease() {
  const auto get = FunctionOf<RtlGetVersionFunction>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
  if (get == nullptr) return std::nullopt;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (get(&version) != 0) return std::nullopt;  // not STATUS_SUCCESS
  return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "." +
         std::to_string(version.dwBuildNumber);
}

std::optional<int64_t> MemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return std::nullopt;
  return static_cast<int64_t>(status.ullTotalPhys);
}

// The rated clock of `processor`. Windows fills one record per processor
// of the calling thread's group in their order there, so the record is the
// one whose Number is the processor's bit, looked for while the thread runs
// in its group.
std::optional<double> BaseMhz(const ProcessorTopology& topology, int processor) {
  const std::optional<GroupProcessor> at = topology.BindingOf(processor < 0 ? 0 : processor);
  if (!at) return std::nullopt;
  const HMODULE powrprof = LoadLibraryW(L"powrprof.dll");
  const auto call = FunctionOf<CallNtPowerInformationFunction>(powrprof, "CallNtPowerInformation");
  std::optional<double> mhz;
  if (call != nullptr) {
    GROUP_AFFINITY group{};
    GROUP_AFFINITY earlier{};
    group.Group = static_cast<WORD>(at->group);
    group.Mask = static_cast<KAFFINITY>(topology.Groups()[0].mask);
    for (const GroupAffinity& g : topology.Groups()) {
      if (g.group == at->group) group.Mask = static_cast<KAFFINITY>(g.mask);
    }
    const bool moved = SetThreadGroupAffinity(GetCurrentThread(), &group, &earlier) != 0;
    std::vector<ProcessorPowerInformation> records(topology.Processors().size());
    const ULONG bytes = static_cast<ULONG>(records.size() * sizeof(ProcessorPowerInformation));
    if (call(ProcessorInformation, nullptr, 0, records.data(), bytes) == 0) {
      for (const ProcessorPowerInformation& r : records) {
        if (r.Number != static_cast<ULONG>(at->bit)) continue;
        if (r.MaxMhz > 0) mhz = static_cast<double>(r.MaxMhz);
        break;
      }
    }
    if (moved) SetThreadGroupAffinity(GetCurrentThread(), &earlier, nullptr);
  }
  if (powrprof != nullptr) FreeLibrary(powrprof);
  return mhz;
}

}  // namespace

MachineFacts MachineFromSystem(int processor, const std::string& allAlikeName) {
  MachineFacts facts;
  facts.system = "Windows";
  if (const std::optional<ProcessorTopology>& topology = SystemProcessorTopology()) {
    SetTopologyFacts(*topology, processor, facts);
    facts.baseMhz = BaseMhz(*topology, processor);
  }
  facts.coreKinds = ReadProcessorOrder(AffinityProcessors(), allAlikeName).kinds;
  facts.memoryBytes = MemoryBytes();
  facts.osRelease = WindowsRelease();
  return facts;
}

}  // namespace orv::cli
