// Windows: the buffer of GetLogicalProcessorInformationEx(RelationAll), read
// by ProcessorTopology once. The layout the reader uses is checked here,
// offset by offset, against <windows.h>; mingw-w64's headers before v11 name
// the byte of PROCESSOR_RELATIONSHIP's EfficiencyClass Reserved[0], and
// give NUMA_NODE_RELATIONSHIP and CACHE_RELATIONSHIP no GroupCount (the two
// bytes before the mask, reserved there), so those three are checked by the
// neighbours' offsets.
#include "cli/host/processor_topology_win32.h"

#include <windows.h>

#include <cstddef>
#include <vector>

#include "cli/host/processor_topology_layout.h"

namespace orv::cli {
namespace {

namespace L = topology_layout;
using Info = SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX;
// Offsets in the layout header count from the record's start, while offsetof on a relationship's
// structure counts from the structure's own start, so the checks below add this. Processor stands
// for every member of the union, since they all begin at the same offset.
constexpr size_t Union = offsetof(Info, Processor);

static_assert(L::RelationProcessorCore == RelationProcessorCore && L::RelationNumaNode == RelationNumaNode &&
              L::RelationCache == RelationCache && L::RelationProcessorPackage == RelationProcessorPackage &&
              L::RelationGroup == RelationGroup);
static_assert(L::Relationship == offsetof(Info, Relationship) && L::Size == offsetof(Info, Size) &&
              L::HeaderSize == Union);
static_assert(L::GroupAffinityMask == offsetof(GROUP_AFFINITY, Mask) &&
              L::GroupAffinityGroup == offsetof(GROUP_AFFINITY, Group) &&
              L::GroupAffinitySize == sizeof(GROUP_AFFINITY));
static_assert(L::ProcessorFlags == Union + offsetof(PROCESSOR_RELATIONSHIP, Flags) &&
              L::ProcessorEfficiencyClass == Union + offsetof(PROCESSOR_RELATIONSHIP, Flags) + 1 &&
              L::ProcessorGroupCount == Union + offsetof(PROCESSOR_RELATIONSHIP, GroupCount) &&
              L::ProcessorGroupMasks == Union + offsetof(PROCESSOR_RELATIONSHIP, GroupMask) &&
              L::LtpPcSmt == LTP_PC_SMT);
// The count is the WORD just before the masks: 32 - 2 = 30, which is HeaderSize + 22.
static_assert(L::NumaNodeNumber == Union + offsetof(NUMA_NODE_RELATIONSHIP, NodeNumber) &&
              L::NumaGroupMasks == Union + offsetof(NUMA_NODE_RELATIONSHIP, GroupMask) &&
              L::NumaGroupCount == L::NumaGroupMasks - 2);
static_assert(L::CacheLevel == Union + offsetof(CACHE_RELATIONSHIP, Level) &&
              L::CacheAssociativity == Union + offsetof(CACHE_RELATIONSHIP, Associativity) &&
              L::CacheLineSize == Union + offsetof(CACHE_RELATIONSHIP, LineSize) &&
              L::CacheSize == Union + offsetof(CACHE_RELATIONSHIP, CacheSize) &&
              L::CacheType == Union + offsetof(CACHE_RELATIONSHIP, Type) &&
              L::CacheGroupMasks == Union + offsetof(CACHE_RELATIONSHIP, GroupMask) &&
              L::CacheGroupCount == L::CacheGroupMasks - 2 && L::CacheTrace == CacheTrace);
static_assert(L::MaximumGroupCount == Union + offsetof(GROUP_RELATIONSHIP, MaximumGroupCount) &&
              L::ActiveGroupCount == Union + offsetof(GROUP_RELATIONSHIP, ActiveGroupCount) &&
              L::GroupInfoArray == Union + offsetof(GROUP_RELATIONSHIP, GroupInfo));
// The size is checked as well as the fields because GroupInfo is an array: entry i starts i * 48
// bytes after the first.
static_assert(L::GroupInfoMaximumCount == offsetof(PROCESSOR_GROUP_INFO, MaximumProcessorCount) &&
              L::GroupInfoActiveCount == offsetof(PROCESSOR_GROUP_INFO, ActiveProcessorCount) &&
              L::GroupInfoActiveMask == offsetof(PROCESSOR_GROUP_INFO, ActiveProcessorMask) &&
              L::GroupInfoSize == sizeof(PROCESSOR_GROUP_INFO));

// Asks for the size, then for the records, and hands them to FromBuffer, whose own refusal of a
// malformed buffer comes back as none too.
std::optional<ProcessorTopology> Read() {
  DWORD size = 0;
  // With no buffer this call is expected to fail and only write the needed size, so its result is
  // not tested. If size stays 0, the loop is skipped and the result is none.
  GetLogicalProcessorInformationEx(RelationAll, nullptr, &size);
  // The size asked for, and again if processors came online in between.
  for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
    std::vector<unsigned char> buffer(size);
    // In and out: the buffer's capacity going in, the bytes written or needed coming back.
    DWORD filled = size;
    if (GetLogicalProcessorInformationEx(RelationAll, reinterpret_cast<Info*>(buffer.data()), &filled)) {
      // The length is filled, not buffer.size(): zeroed bytes left after the last record would
      // read as a record of Size 0, and FromBuffer would reject the whole buffer.
      return ProcessorTopology::FromBuffer(buffer.data(), filled);
    }
    // Only a buffer that was too small is worth another attempt.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    size = filled;
  }
  // Reached when no size was given or three buffers in a row were too small.
  return std::nullopt;
}

}  // namespace

const std::optional<ProcessorTopology>& SystemProcessorTopology() {
  // Initialised once even when several threads call first; a failed read is kept as well and not
  // tried again.
  static const std::optional<ProcessorTopology> topology = Read();
  return topology;
}

}  // namespace orv::cli
