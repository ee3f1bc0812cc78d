// The byte layout of GetLogicalProcessorInformationEx's buffer on 64-bit
// Windows, from the documented structures: each record is a
// SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX (Relationship, Size, then the
// relationship's structure at offset 8). KAFFINITY is 8 bytes and aligned
// to 8, so every GROUP_AFFINITY array starts on a multiple of 8. Offsets are
// from the record's start. processor_topology_win32.cpp checks every one
// against <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::cli::topology_layout {

// LOGICAL_PROCESSOR_RELATIONSHIP
constexpr uint32_t RelationProcessorCore = 0;
constexpr uint32_t RelationNumaNode = 1;
constexpr uint32_t RelationCache = 2;
constexpr uint32_t RelationProcessorPackage = 3;
constexpr uint32_t RelationGroup = 4;
constexpr uint32_t RelationNumaNodeEx = 6;  // asked for, answered as RelationNumaNode

// The record's header.
constexpr size_t Relationship = 0;  // DWORD
constexpr size_t Size = 4;          // DWORD, the whole record's
constexpr size_t HeaderSize = 8;

// GROUP_AFFINITY { KAFFINITY Mask; WORD Group; WORD Reserved[3]; }
constexpr size_t GroupAffinityMask = 0;
constexpr size_t GroupAffinityGroup = 8;
constexpr size_t GroupAffinitySize = 16;

// PROCESSOR_RELATIONSHIP { BYTE Flags; BYTE EfficiencyClass; BYTE Reserved[20];
//                          WORD GroupCount; GROUP_AFFINITY GroupMask[]; }
constexpr size_t ProcessorFlags = HeaderSize + 0;
constexpr size_t ProcessorEfficiencyClass = HeaderSize + 1;
constexpr size_t ProcessorGroupCount = HeaderSize + 22;
constexpr size_t ProcessorGroupMasks = HeaderSize + 24;
constexpr uint8_t LtpPcSmt = 0x1;  // LTP_PC_SMT: the core runs more than one logical processor

// NUMA_NODE_RELATIONSHIP { DWORD NodeNumber; BYTE Reserved[18]; WORD GroupCount;
//                          GROUP_AFFINITY GroupMasks[]; }  (GroupCount 0 before it was defined: one mask)
constexpr size_t NumaNodeNumber = HeaderSize + 0;
constexpr size_t NumaGroupCount = HeaderSize + 22;
constexpr size_t NumaGroupMasks = HeaderSize + 24;

// CACHE_RELATIONSHIP { BYTE Level; BYTE Associativity; WORD LineSize; DWORD CacheSize;
//                      PROCESSOR_CACHE_TYPE Type; BYTE Reserved[18]; WORD GroupCount;
//                      GROUP_AFFINITY GroupMasks[]; }  (GroupCount as the NUMA node's)
constexpr size_t CacheLevel = HeaderSize + 0;
constexpr size_t CacheAssociativity = HeaderSize + 1;
constexpr size_t CacheLineSize = HeaderSize + 2;
constexpr size_t CacheSize = HeaderSize + 4;
constexpr size_t CacheType = HeaderSize + 8;
constexpr size_t CacheGroupCount = HeaderSize + 30;
constexpr size_t CacheGroupMasks = HeaderSize + 32;
// PROCESSOR_CACHE_TYPE: CacheUnified 0, CacheInstruction 1, CacheData 2, CacheTrace 3.
constexpr uint32_t CacheTrace = 3;

// GROUP_RELATIONSHIP { WORD MaximumGroupCount; WORD ActiveGroupCount; BYTE Reserved[20];
//                      PROCESSOR_GROUP_INFO GroupInfo[ActiveGroupCount]; }
constexpr size_t MaximumGroupCount = HeaderSize + 0;
constexpr size_t ActiveGroupCount = HeaderSize + 2;
constexpr size_t GroupInfoArray = HeaderSize + 24;
// PROCESSOR_GROUP_INFO { BYTE MaximumProcessorCount; BYTE ActiveProcessorCount;
//                        BYTE Reserved[38]; KAFFINITY ActiveProcessorMask; }
constexpr size_t GroupInfoMaximumCount = 0;
constexpr size_t GroupInfoActiveCount = 1;
constexpr size_t GroupInfoActiveMask = 40;
constexpr size_t GroupInfoSize = 48;

}  // namespace orv::cli::topology_layout
