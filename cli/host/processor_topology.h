// The processors of a Windows machine as GetLogicalProcessorInformationEx
// (RelationAll) describes them: its processor groups, cores (with their SMT
// flag and efficiency class), packages, NUMA nodes and caches. Read from the
// bytes of the function's buffer, whose layout is defined here from Windows'
// documented structures, so that the reading compiles and is tested on every
// system; only processor_topology_win32.cpp asks Windows for the buffer.
//
// orvmark's processor numbers on Windows: every active processor, numbered
// from 0 across the groups in group order, and within a group in the order
// of its bits in the group's active mask. On a machine of 2 groups of 64,
// processor 64 is group 1 bit 0. A worker bound to processor n is bound to
// that group and bit (SetThreadGroupAffinity).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::cli {

// A set of processors of one group: bit b of mask is processor b of the
// group (Windows' GROUP_AFFINITY).
struct GroupAffinity {
  int group = 0;
  uint64_t mask = 0;
};

// Where a processor number binds: its group and its bit in the group.
struct GroupProcessor {
  int group = 0;
  int bit = 0;
};

struct TopologyProcessor {
  int number = 0;           // orvmark's processor number (see above)
  int group = 0;
  int bit = 0;
  int core = -1;            // the index of its core among the cores, -1: no core names it
  int package = -1;         // the index of its package among the packages
  int numaNode = -1;        // the NUMA node's own number (NodeNumber), -1: none names it
  int efficiencyClass = 0;  // of its core: higher is faster; 0 on parts of a single class
  bool smt = false;         // its core runs more than one logical processor
};

enum class CacheKind { Unified, Instruction, Data, Trace };

struct TopologyCache {
  int level = 0;
  CacheKind kind = CacheKind::Unified;
  int64_t bytes = 0;
  int lineBytes = 0;
  int associativity = 0;  // 0xFF: fully associative
  std::vector<GroupAffinity> processors;  // the processors that share it
};

class ProcessorTopology {
 public:
  // The topology of a buffer as GetLogicalProcessorInformationEx(RelationAll)
  // fills it: a sequence of records, each its Relationship, its Size and the
  // relationship's structure. Records of other relationships (dies, modules,
  // ...) are passed over by their Size. None where a record's Size is
  // smaller than its header or runs past the buffer, where its structure or
  // its group masks run past its Size, or where no RelationGroup record names
  // an active processor: nothing past the buffer's end is read.
  static std::optional<ProcessorTopology> FromBuffer(const unsigned char* bytes, size_t size);

  // Every active processor, in the order of their numbers.
  const std::vector<TopologyProcessor>& Processors() const { return processors_; }
  int Cores() const { return cores_; }
  int Packages() const { return packages_; }
  int NumaNodes() const;
  // Some core runs more than one logical processor.
  bool Smt() const;
  // The distinct efficiency classes of the cores, in ascending order.
  std::vector<int> EfficiencyClasses() const;

  // The caches of a processor number, in the buffer's order; none for a
  // number that is not a processor.
  std::vector<TopologyCache> CachesOf(int processor) const;

  // The processors of a set of affinities (of the process, a thread, a CPU
  // set) in ascending order: those whose group and bit one of them names.
  std::vector<int> Allowed(const std::vector<GroupAffinity>& affinities) const;
  // Every processor of the machine as affinities, one per active group.
  std::vector<GroupAffinity> Groups() const;
  // What a process whose affinity is one group's may use. Windows before 11
  // puts each process in one group of a machine of several; with every
  // processor of that group, the process was only placed there, and may use
  // every group (its threads may be bound to any): the whole machine. A mask
  // narrower than its group's (start /affinity, a job's affinity) was given
  // to it: that mask.
  std::vector<GroupAffinity> ProcessAffinities(const GroupAffinity& single) const;

  // The group and bit a processor number binds to; none for a number that is
  // not a processor.
  std::optional<GroupProcessor> BindingOf(int processor) const;
  // The processor number of a group and bit; none where it is not active.
  std::optional<int> NumberOf(int group, int bit) const;

 private:
  std::vector<TopologyProcessor> processors_;
  std::vector<TopologyCache> caches_;
  int cores_ = 0;
  int packages_ = 0;
};

}  // namespace orv::cli
