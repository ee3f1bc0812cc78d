// The processors of a Windows machine read from GetLogicalProcessorInformationEx
// buffers made here by a writer of Windows' documented layout (its offsets
// written out below, not taken from the code under test): the machines of a
// table, from one group of 16 to three groups of mixed sizes and a hybrid
// part, their processor numbers across the groups, the processors an
// affinity allows and where each worker is bound; the machine record's facts
// taken from them; and the buffers refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/host/machine_topology.h"
#include "cli/host/processor_topology.h"

namespace orv::cli {
namespace {

// SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX records, 64-bit Windows:
// { DWORD Relationship; DWORD Size; union at 8 }, GROUP_AFFINITY 16 bytes
// { KAFFINITY Mask at 0; WORD Group at 8 }.
class LayoutWriter {
 public:
  // PROCESSOR_RELATIONSHIP: Flags at 8, EfficiencyClass at 9, GroupCount at
  // 30, GroupMask[] at 32. Relationship 0: a core, 3: a package.
  LayoutWriter& Core(const std::vector<GroupAffinity>& masks, bool smt = false, uint8_t efficiencyClass = 0) {
    const size_t r = Begin(0, 32 + 16 * masks.size());
    Put<uint8_t>(r + 8, smt ? 1 : 0);
    Put<uint8_t>(r + 9, efficiencyClass);
    PutMasks(r, 30, 32, masks);
    return *this;
  }
  LayoutWriter& Package(const std::vector<GroupAffinity>& masks) {
    PutMasks(Begin(3, 32 + 16 * masks.size()), 30, 32, masks);
    return *this;
  }
  // NUMA_NODE_RELATIONSHIP: NodeNumber at 8, GroupCount at 30, GroupMasks[]
  // at 32. `countless`: as Windows before GroupCount, 0 there and one mask.
  LayoutWriter& Numa(uint32_t node, const std::vector<GroupAffinity>& masks, bool countless = false) {
    const size_t r = Begin(1, 32 + 16 * masks.size());
    Put<uint32_t>(r + 8, node);
    PutMasks(r, 30, 32, masks);
    if (countless) Put<uint16_t>(r + 30, 0);
    return *this;
  }
  // CACHE_RELATIONSHIP: Level at 8, Associativity 9, LineSize 10, CacheSize
  // 12, Type 16 (0 unified, 1 instruction, 2 data), GroupCount 38,
  // GroupMasks[] at 40.
  LayoutWriter& Cache(uint8_t level, uint32_t type, uint32_t bytes, const std::vector<GroupAffinity>& masks) {
    const size_t r = Begin(2, 40 + 16 * masks.size());
    Put<uint8_t>(r + 8, level);
    Put<uint8_t>(r + 9, 8);
    Put<uint16_t>(r + 10, 64);
    Put<uint32_t>(r + 12, bytes);
    Put<uint32_t>(r + 16, type);
    PutMasks(r, 38, 40, masks);
    return *this;
  }
  // GROUP_RELATIONSHIP: MaximumGroupCount at 8, ActiveGroupCount at 10,
  // PROCESSOR_GROUP_INFO[] at 32, 48 bytes each: MaximumProcessorCount at 0,
  // ActiveProcessorCount at 1, ActiveProcessorMask at 40.
  LayoutWriter& Groups(const std::vector<uint64_t>& active) {
    const size_t r = Begin(4, 32 + 48 * active.size());
    Put<uint16_t>(r + 8, static_cast<uint16_t>(active.size()));
    Put<uint16_t>(r + 10, static_cast<uint16_t>(active.size()));
    for (size_t g = 0; g < active.size(); ++g) {
      const size_t info = r + 32 + 48 * g;
      Put<uint8_t>(info + 0, 64);
      Put<uint8_t>(info + 1, static_cast<uint8_t>(__builtin_popcountll(active[g])));
      Put<uint64_t>(info + 40, active[g]);
    }
    return *this;
  }
  // A record of a kind the reader does not know (RelationProcessorDie, 5).
  LayoutWriter& Die(const std::vector<GroupAffinity>& masks) {
    PutMasks(Begin(5, 32 + 16 * masks.size()), 30, 32, masks);
    return *this;
  }

  std::vector<unsigned char>& Bytes() { return bytes_; }
  // The topology of the bytes, read from an allocation of exactly their size
  // (so that a read past the end is one past the allocation).
  std::optional<ProcessorTopology> Read() const {
    const std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes_.size() + (bytes_.empty() ? 1 : 0)]);
    if (!bytes_.empty()) std::memcpy(exact.get(), bytes_.data(), bytes_.size());
    return ProcessorTopology::FromBuffer(exact.get(), bytes_.size());
  }

  template <class T>
  void Put(size_t at, T value) {
    std::memcpy(bytes_.data() + at, &value, sizeof value);
  }

 private:
  size_t Begin(uint32_t relationship, size_t size) {
    const size_t at = bytes_.size();
    bytes_.resize(at + size, 0);
    Put<uint32_t>(at, relationship);
    Put<uint32_t>(at + 4, static_cast<uint32_t>(size));
    return at;
  }
  void PutMasks(size_t record, size_t countAt, size_t masksAt, const std::vector<GroupAffinity>& masks) {
    Put<uint16_t>(record + countAt, static_cast<uint16_t>(masks.size()));
    for (size_t i = 0; i < masks.size(); ++i) {
      Put<uint64_t>(record + masksAt + 16 * i, masks[i].mask);
      Put<uint16_t>(record + masksAt + 16 * i + 8, static_cast<uint16_t>(masks[i].group));
    }
  }
  std::vector<unsigned char> bytes_;
};

constexpr uint64_t Bits(int low, int count) {
  return (count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1)) << low;
}

struct CacheSizes {
  int64_t l1d = 0;
  int64_t l2 = 0;
  int64_t l3 = 0;
};

CacheSizes SizesOf(const std::vector<TopologyCache>& caches) {
  CacheSizes sizes;
  for (const TopologyCache& c : caches) {
    if (c.level == 1 && c.kind == CacheKind::Data) sizes.l1d = c.bytes;
    if (c.level == 2 && c.kind == CacheKind::Unified) sizes.l2 = c.bytes;
    if (c.level == 3 && c.kind == CacheKind::Unified) sizes.l3 = c.bytes;
  }
  return sizes;
}

// A core's own caches: L1d 48K, L1i 32K, L2 1M.
void PerCoreCaches(LayoutWriter& w, const std::vector<GroupAffinity>& core) {
  w.Cache(1, 2, 48 << 10, core).Cache(1, 1, 32 << 10, core).Cache(2, 0, 1 << 20, core);
}

struct Worker {
  int worker;
  int group;
  int bit;
};

struct PerProcessor {
  int processor;
  int core;
  int package;
  int numaNode;
  int efficiencyClass;
  bool smt;
  CacheSizes caches;
};

struct Machine {
  const char* name;
  LayoutWriter buffer;
  int processors;
  int cores;
  bool smt;
  int packages;
  int numaNodes;
  std::vector<int> efficiencyClasses;
  std::vector<PerProcessor> some;  // facts of a few processors
  std::vector<GroupAffinity> affinity;  // narrower than the machine
  std::vector<int> allowed;             // what it allows
  int workers;                          // workers over the allowed processors, wrapping
  std::vector<Worker> bound;            // where some of them are bound
};

// 1 group of 16: 8 cores of 2 threads (bits 2k, 2k+1), one package, one
// NUMA node written as Windows did before GroupCount.
Machine OneGroupOf16() {
  LayoutWriter w;
  w.Groups({Bits(0, 16)});
  for (int k = 0; k < 8; ++k) {
    w.Core({{0, Bits(2 * k, 2)}}, true);
    PerCoreCaches(w, {{0, Bits(2 * k, 2)}});
  }
  w.Cache(3, 0, 32 << 20, {{0, Bits(0, 16)}});
  w.Package({{0, Bits(0, 16)}}).Numa(0, {{0, Bits(0, 16)}}, true);
  return {"one group of 16", w, 16, 8, true, 1, 1, {0},
          {{0, 0, 0, 0, 0, true, {48 << 10, 1 << 20, 32 << 20}},
           {15, 7, 0, 0, 0, true, {48 << 10, 1 << 20, 32 << 20}}},
          {{0, 0x0F0F}}, {0, 1, 2, 3, 8, 9, 10, 11}, 10,
          {{0, 0, 0}, {3, 0, 3}, {4, 0, 8}, {7, 0, 11}, {8, 0, 0}, {9, 0, 1}}};
}

// 2 groups of 64, 128 processors: 64 cores of 2 threads, a package and a
// NUMA node a group.
Machine TwoGroupsOf64() {
  LayoutWriter w;
  w.Groups({Bits(0, 64), Bits(0, 64)});
  for (int g = 0; g < 2; ++g) {
    for (int k = 0; k < 32; ++k) {
      w.Core({{g, Bits(2 * k, 2)}}, true);
      PerCoreCaches(w, {{g, Bits(2 * k, 2)}});
    }
    w.Cache(3, 0, 32 << 20, {{g, Bits(0, 64)}});
    w.Package({{g, Bits(0, 64)}});
    w.Numa(static_cast<uint32_t>(g), {{g, Bits(0, 64)}});
  }
  return {"two groups of 64", w, 128, 64, true, 2, 2, {0},
          {{63, 31, 0, 0, 0, true, {48 << 10, 1 << 20, 32 << 20}},
           {64, 32, 1, 1, 0, true, {48 << 10, 1 << 20, 32 << 20}},
           {127, 63, 1, 1, 0, true, {48 << 10, 1 << 20, 32 << 20}}},
          // The process: bits 60-63 of group 0 and 0-3 of group 1.
          {{0, Bits(60, 4)}, {1, Bits(0, 4)}}, {60, 61, 62, 63, 64, 65, 66, 67}, 130,
          {{0, 0, 60}, {3, 0, 63}, {4, 1, 0}, {7, 1, 3}, {8, 0, 60}, {129, 0, 61}}};
}

// 3 groups of 48, 48 and 32: 128 cores of one thread, one package across
// the three groups, two NUMA nodes of newer Windows' several masks (node 0:
// group 0 and bits 0-15 of group 1; node 1 the rest).
Machine ThreeGroups() {
  LayoutWriter w;
  w.Groups({Bits(0, 48), Bits(0, 48), Bits(0, 32)});
  const int sizes[] = {48, 48, 32};
  for (int g = 0; g < 3; ++g) {
    for (int b = 0; b < sizes[g]; ++b) {
      w.Core({{g, Bits(b, 1)}});
      PerCoreCaches(w, {{g, Bits(b, 1)}});
    }
  }
  w.Cache(3, 0, 64 << 20, {{0, Bits(0, 48)}, {1, Bits(0, 48)}, {2, Bits(0, 32)}});
  w.Package({{0, Bits(0, 48)}, {1, Bits(0, 48)}, {2, Bits(0, 32)}});
  w.Numa(0, {{0, Bits(0, 48)}, {1, Bits(0, 16)}}).Numa(1, {{1, Bits(16, 32)}, {2, Bits(0, 32)}});
  std::vector<int> groups1And2;
  for (int n = 48; n < 128; ++n) groups1And2.push_back(n);
  return {"three groups of 48, 48 and 32", w, 128, 128, false, 1, 2, {0},
          {{47, 47, 0, 0, 0, false, {48 << 10, 1 << 20, 64 << 20}},
           {48, 48, 0, 0, 0, false, {48 << 10, 1 << 20, 64 << 20}},
           {63, 63, 0, 0, 0, false, {48 << 10, 1 << 20, 64 << 20}},
           {64, 64, 0, 1, 0, false, {48 << 10, 1 << 20, 64 << 20}},
           {96, 96, 0, 1, 0, false, {48 << 10, 1 << 20, 64 << 20}},
           {127, 127, 0, 1, 0, false, {48 << 10, 1 << 20, 64 << 20}}},
          // Every processor of groups 1 and 2 (bits beyond group 2's 32 name none).
          {{1, Bits(0, 64)}, {2, Bits(0, 64)}}, groups1And2, 81,
          {{0, 1, 0}, {47, 1, 47}, {48, 2, 0}, {79, 2, 31}, {80, 1, 0}}};
}

// A hybrid part, one group of 20: 6 performance cores of 2 threads (bits
// 0-11, efficiency class 1, an L2 of 1.25M each), 8 efficient cores of one
// (bits 12-19, class 0, an L2 of 2M per 4 cores), one L3 of 24M.
Machine Hybrid() {
  LayoutWriter w;
  w.Groups({Bits(0, 20)});
  for (int k = 0; k < 6; ++k) {
    w.Core({{0, Bits(2 * k, 2)}}, true, 1);
    w.Cache(1, 2, 48 << 10, {{0, Bits(2 * k, 2)}}).Cache(2, 0, 1280 << 10, {{0, Bits(2 * k, 2)}});
  }
  for (int k = 0; k < 8; ++k) {
    w.Core({{0, Bits(12 + k, 1)}}, false, 0);
    w.Cache(1, 2, 32 << 10, {{0, Bits(12 + k, 1)}});
  }
  w.Cache(2, 0, 2 << 20, {{0, Bits(12, 4)}}).Cache(2, 0, 2 << 20, {{0, Bits(16, 4)}});
  w.Cache(3, 0, 24 << 20, {{0, Bits(0, 20)}});
  w.Die({{0, Bits(0, 20)}});
  w.Package({{0, Bits(0, 20)}}).Numa(0, {{0, Bits(0, 20)}});
  return {"hybrid, two efficiency classes", w, 20, 14, true, 1, 1, {0, 1},
          {{0, 0, 0, 0, 1, true, {48 << 10, 1280 << 10, 24 << 20}},
           {11, 5, 0, 0, 1, true, {48 << 10, 1280 << 10, 24 << 20}},
           {12, 6, 0, 0, 0, false, {32 << 10, 2 << 20, 24 << 20}},
           {19, 13, 0, 0, 0, false, {32 << 10, 2 << 20, 24 << 20}}},
          // The efficient cores alone.
          {{0, Bits(12, 8)}}, {12, 13, 14, 15, 16, 17, 18, 19}, 9,
          {{0, 0, 12}, {7, 0, 19}, {8, 0, 12}}};
}

// One group whose active mask has holes (bits 0, 1, 3, 6 of 8): the numbers
// run over the active processors alone, in bit order.
Machine GroupWithHoles() {
  LayoutWriter w;
  const uint64_t active = 0b01001011;
  w.Groups({active});
  for (const int b : {0, 1, 3, 6}) w.Core({{0, Bits(b, 1)}});
  w.Package({{0, active}}).Numa(0, {{0, active}});
  return {"one group with inactive processors", w, 4, 4, false, 1, 1, {0},
          {{2, 2, 0, 0, 0, false, {}}, {3, 3, 0, 0, 0, false, {}}},
          // Bits 2 and 3: bit 2 is not active.
          {{0, 0b1100}}, {2}, 3,
          {{0, 0, 3}, {1, 0, 3}, {2, 0, 3}}};
}

TEST(ProcessorTopology, ReadsEveryMachineOfTheTable) {
  const Machine machines[] = {OneGroupOf16(), TwoGroupsOf64(), ThreeGroups(), Hybrid(), GroupWithHoles()};
  for (const Machine& m : machines) {
    SCOPED_TRACE(m.name);
    const std::optional<ProcessorTopology> t = m.buffer.Read();
    ASSERT_TRUE(t);
    ASSERT_EQ(static_cast<int>(t->Processors().size()), m.processors);
    EXPECT_EQ(t->Cores(), m.cores);
    EXPECT_EQ(t->Smt(), m.smt);
    EXPECT_EQ(t->Packages(), m.packages);
    EXPECT_EQ(t->NumaNodes(), m.numaNodes);
    EXPECT_EQ(t->EfficiencyClasses(), m.efficiencyClasses);
    // The numbers are the processors' places, each its group and bit once.
    for (int n = 0; n < m.processors; ++n) {
      const TopologyProcessor& p = t->Processors()[static_cast<size_t>(n)];
      EXPECT_EQ(p.number, n);
      EXPECT_EQ(t->NumberOf(p.group, p.bit), n);
      if (n > 0) {
        const TopologyProcessor& before = t->Processors()[static_cast<size_t>(n - 1)];
        EXPECT_TRUE(before.group < p.group || (before.group == p.group && before.bit < p.bit)) << n;
      }
    }
    for (const PerProcessor& e : m.some) {
      SCOPED_TRACE("processor " + std::to_string(e.processor));
      const TopologyProcessor& p = t->Processors()[static_cast<size_t>(e.processor)];
      EXPECT_EQ(p.core, e.core);
      EXPECT_EQ(p.package, e.package);
      EXPECT_EQ(p.numaNode, e.numaNode);
      EXPECT_EQ(p.efficiencyClass, e.efficiencyClass);
      EXPECT_EQ(p.smt, e.smt);
      const CacheSizes sizes = SizesOf(t->CachesOf(e.processor));
      EXPECT_EQ(sizes.l1d, e.caches.l1d);
      EXPECT_EQ(sizes.l2, e.caches.l2);
      EXPECT_EQ(sizes.l3, e.caches.l3);
    }
    // The whole machine as affinities allows every processor.
    EXPECT_EQ(static_cast<int>(t->Allowed(t->Groups()).size()), m.processors);
    const std::vector<int> allowed = t->Allowed(m.affinity);
    EXPECT_EQ(allowed, m.allowed);
    // Worker i on the i-th allowed processor, wrapping, as a run's plan
    // hands them out.
    ASSERT_FALSE(allowed.empty());
    for (const Worker& wk : m.bound) {
      ASSERT_LT(wk.worker, m.workers);
      const int processor = allowed[static_cast<size_t>(wk.worker) % allowed.size()];
      const std::optional<GroupProcessor> at = t->BindingOf(processor);
      ASSERT_TRUE(at) << "worker " << wk.worker;
      EXPECT_EQ(at->group, wk.group) << "worker " << wk.worker;
      EXPECT_EQ(at->bit, wk.bit) << "worker " << wk.worker;
    }
    EXPECT_FALSE(t->BindingOf(-1));
    EXPECT_FALSE(t->BindingOf(m.processors));
    EXPECT_TRUE(t->CachesOf(m.processors).empty());
  }
}

// A process Windows placed in one group with all of it may use every group;
// one given a narrower mask keeps it.
TEST(ProcessorTopology, AProcessWithAWholeGroupHasTheWholeMachine) {
  struct Case {
    const char* what;
    Machine machine;
    GroupAffinity process;
    size_t processors;  // then allowed
    int first;          // the first of them
  };
  const Case cases[] = {
      {"2 x 64, the whole of group 0", TwoGroupsOf64(), {0, Bits(0, 64)}, 128, 0},
      {"2 x 64, the whole of group 1", TwoGroupsOf64(), {1, Bits(0, 64)}, 128, 0},
      {"2 x 64, half of group 1", TwoGroupsOf64(), {1, Bits(0, 32)}, 32, 64},
      {"48, 48 and 32, the whole of group 2", ThreeGroups(), {2, Bits(0, 32)}, 128, 0},
      {"48, 48 and 32, group 2 but one", ThreeGroups(), {2, Bits(1, 31)}, 31, 97},
      {"one group of 16, all of it", OneGroupOf16(), {0, Bits(0, 16)}, 16, 0},
      {"one group of 16, 4 of it", OneGroupOf16(), {0, Bits(4, 4)}, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ProcessorTopology> t = c.machine.buffer.Read();
    ASSERT_TRUE(t);
    const std::vector<int> allowed = t->Allowed(t->ProcessAffinities(c.process));
    ASSERT_EQ(allowed.size(), c.processors);
    EXPECT_EQ(allowed.front(), c.first);
  }
}

TEST(ProcessorTopology, BindsWorkerIToTheIthProcessorAcrossTheGroups) {
  // Every worker of the 2 x 64 machine, with the whole machine allowed:
  // worker i is group i / 64, bit i % 64, and 128 more wrap to the start.
  const std::optional<ProcessorTopology> t = TwoGroupsOf64().buffer.Read();
  ASSERT_TRUE(t);
  const std::vector<int> allowed = t->Allowed(t->Groups());
  ASSERT_EQ(allowed.size(), 128u);
  for (int i = 0; i < 256; ++i) {
    const std::optional<GroupProcessor> at = t->BindingOf(allowed[static_cast<size_t>(i) % allowed.size()]);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->group, (i % 128) / 64) << i;
    EXPECT_EQ(at->bit, i % 64) << i;
  }
}

TEST(SetTopologyFacts, GivesTheMachineRecordTheCountsAndTheMeasuredProcessorsCaches) {
  struct Case {
    const char* why;
    Machine machine;
    int processor;
    std::optional<int> online, cores, sockets, numaNodes;
    std::optional<bool> smt;
    std::optional<int64_t> l1d, l2, l3;
  };
  LayoutWriter bare;  // groups and cores alone: no package, node or cache is named
  bare.Groups({Bits(0, 4)}).Core({{0, Bits(0, 2)}}, true).Core({{0, Bits(2, 2)}}, true);
  LayoutWriter groupsOnly;  // nor any core: whether SMT is on is not told
  groupsOnly.Groups({Bits(0, 2)});
  const Case cases[] = {
      {"a performance core", Hybrid(), 0, 20, 14, 1, 1, true, 48 << 10, 1280 << 10, 24 << 20},
      {"an efficient core: its shared L2", Hybrid(), 12, 20, 14, 1, 1, true, 32 << 10, 2 << 20, 24 << 20},
      {"-1 is processor 0", Hybrid(), -1, 20, 14, 1, 1, true, 48 << 10, 1280 << 10, 24 << 20},
      {"the second group of two", TwoGroupsOf64(), 100, 128, 64, 2, 2, true, 48 << 10, 1 << 20, 32 << 20},
      {"three groups, no SMT", ThreeGroups(), 127, 128, 128, 1, 2, false, 48 << 10, 1 << 20, 64 << 20},
      {"no caches named", GroupWithHoles(), 0, 4, 4, 1, 1, false, std::nullopt, std::nullopt, std::nullopt},
      {"no package, node or cache", {"bare", bare, 0, 0, false, 0, 0, {}, {}, {}, {}, 0, {}}, 3, 4, 2,
       std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt},
      {"no core", {"groups only", groupsOnly, 0, 0, false, 0, 0, {}, {}, {}, {}, 0, {}}, 0, 2, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::optional<ProcessorTopology> t = c.machine.buffer.Read();
    ASSERT_TRUE(t);
    MachineFacts facts;
    SetTopologyFacts(*t, c.processor, facts);
    EXPECT_EQ(facts.processorsOnline, c.online);
    EXPECT_EQ(facts.cores, c.cores);
    EXPECT_EQ(facts.sockets, c.sockets);
    EXPECT_EQ(facts.numaNodes, c.numaNodes);
    EXPECT_EQ(facts.smt, c.smt);
    EXPECT_EQ(facts.l1dBytes, c.l1d);
    EXPECT_EQ(facts.l2Bytes, c.l2);
    EXPECT_EQ(facts.l3Bytes, c.l3);
  }
}

// Windows' kinds from the buffer: the hybrid part's efficiency classes 1
// and 0 are two kinds, the higher first, its cores before their second
// threads; a part of one class is one kind; processors that no core record
// names are cores of their own.
TEST(KindFactsOfTopology, GivesTheKindsOfTheEfficiencyClasses) {
  struct Case {
    const char* what;
    Machine machine;
    std::vector<CoreKind> kinds;
    std::vector<int> order;
    std::vector<OrderMark> marks;
  };
  LayoutWriter groupsOnly;
  groupsOnly.Groups({Bits(0, 3)});
  const std::vector<int> hybridOrder = {0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  const Case cases[] = {
      {"classes 1 and 0", Hybrid(),
       {{"performance", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, {}},
        {"efficient", {12, 13, 14, 15, 16, 17, 18, 19}, {}, {}}},
       hybridOrder, {{7, "performance", true}, {13, "efficient", false}}},
      {"one class", OneGroupOf16(),
       {{"a processor", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}, {}}},
       {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15}, {{9, "a processor", true}}},
      {"no core records", {"groups only", groupsOnly, 0, 0, false, 0, 0, {}, {}, {}, {}, 0, {}},
       {{"a processor", {0, 1, 2}, {}, {}}}, {0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ProcessorTopology> t = c.machine.buffer.Read();
    ASSERT_TRUE(t);
    std::vector<int> every;
    for (const TopologyProcessor& p : t->Processors()) every.push_back(p.number);
    const ProcessorOrder order = ProcessorOrderOf(KindFactsOfTopology(*t), every, "a processor");
    EXPECT_EQ(order.kinds, c.kinds);
    EXPECT_EQ(order.processors, c.order);
    EXPECT_EQ(order.marks, c.marks);
  }
}

TEST(ProcessorTopology, RefusesBuffersThatRunPastTheirEnd) {
  struct Case {
    const char* why;
    void (*spoil)(std::vector<unsigned char>&);  // of a good buffer: groups, then a core of group 0 bits 0-1
  };
  // The good buffer: the group record (32 + 48 bytes) at 0, the core record
  // (32 + 16) at 80.
  const Case cases[] = {
      {"the last record's Size runs past the end", [](std::vector<unsigned char>& b) { b[80 + 4] = 49; }},
      {"a Size of zero", [](std::vector<unsigned char>& b) { b[80 + 4] = 0; }},
      {"a Size smaller than the header", [](std::vector<unsigned char>& b) { b[80 + 4] = 7; }},
      {"the group record's Size of zero", [](std::vector<unsigned char>& b) { b[4] = 0; }},
      {"the core's masks run past its Size", [](std::vector<unsigned char>& b) { b[80 + 30] = 2; }},
      {"the groups run past the group record's Size", [](std::vector<unsigned char>& b) { b[10] = 2; }},
      {"a record's Size shorter than its structure",
       [](std::vector<unsigned char>& b) {
         b[80 + 4] = 16;
         b.resize(96);
       }},
      {"a header cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() + 5, 0); }},
      {"no group record", [](std::vector<unsigned char>& b) { b.erase(b.begin(), b.begin() + 80); }},
      {"no active processor", [](std::vector<unsigned char>& b) { std::memset(b.data() + 32 + 40, 0, 8); }},
      {"nothing at all", [](std::vector<unsigned char>& b) { b.clear(); }},
  };
  LayoutWriter good;
  good.Groups({Bits(0, 2)}).Core({{0, Bits(0, 2)}}, true);
  ASSERT_EQ(good.Bytes().size(), 128u);
  ASSERT_TRUE(good.Read());
  for (const Case& c : cases) {
    LayoutWriter spoiled = good;
    c.spoil(spoiled.Bytes());
    EXPECT_FALSE(spoiled.Read()) << c.why;
  }
}

}  // namespace
}  // namespace orv::cli
