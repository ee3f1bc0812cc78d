/*
 * Turns a packed buffer of variable-length Windows topology records into a table of logical
 * processors, then answers queries from that table. FromBuffer splits the buffer into records,
 * creates the processors from the first group record, and only then lets core, package, node and
 * cache records refer to them. A record it uses whose lengths do not fit fails the whole parse, so
 * no partial table gets out. Processors are numbered by group and then by bit, which makes a
 * processor's number its index in processors_; the lookups depend on that order.
 */
#include "cli/host/processor_topology.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "cli/host/processor_topology_layout.h"

namespace orv::cli {
namespace {

namespace L = topology_layout;

// A value of type T at `offset` of the bytes, which the caller has checked
// lie inside the buffer.
template <class T>
T At(const unsigned char* bytes, size_t offset) {
  // Copied rather than read through a cast pointer, since a field in the byte buffer need not be
  // aligned for T.
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// The GROUP_AFFINITY structures of a record from `offset`, `count` of them,
// or none where they would run past the record's `size`.
std::optional<std::vector<GroupAffinity>> Masks(const unsigned char* record, size_t size, size_t offset,
                                                size_t count) {
  // The offset is tested first so that the unsigned subtraction cannot wrap, and the room is
  // divided rather than the count multiplied, so a huge count cannot overflow. If a structure took
  // 16 bytes, 40 remaining bytes would hold two and a count of 3 would be refused.
  if (offset > size || count > (size - offset) / L::GroupAffinitySize) return std::nullopt;
  std::vector<GroupAffinity> masks;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = offset + i * L::GroupAffinitySize;
    masks.push_back({At<uint16_t>(record, at + L::GroupAffinityGroup), At<uint64_t>(record, at + L::GroupAffinityMask)});
  }
  return masks;
}

// The group count of a NUMA node's or a cache's record: Windows before the
// field was defined left it zero and gave the one mask of the primary group.
size_t CountOrOne(uint16_t count) { return count == 0 ? 1 : count; }

// A view into the caller's buffer, owning nothing; it must not outlive that buffer. FromBuffer
// copies out the values it keeps.
struct Record {
  uint32_t relationship;
  const unsigned char* bytes;  // from the record's start
  size_t size;                 // its Size
};

// The records of the buffer; none where one's Size is too small to step
// over it or runs past the end.
std::optional<std::vector<Record>> Records(const unsigned char* bytes, size_t size) {
  std::vector<Record> records;
  // An empty buffer gives an empty list here, not a failure; FromBuffer then refuses it for having
  // no processors.
  for (size_t offset = 0; offset < size;) {
    if (size - offset < L::HeaderSize) return std::nullopt;
    const uint32_t relationship = At<uint32_t>(bytes, offset + L::Relationship);
    const uint32_t recordSize = At<uint32_t>(bytes, offset + L::Size);
    // The lower bound also guarantees progress: a Size of 0 would leave the offset where it is and
    // loop forever.
    if (recordSize < L::HeaderSize || recordSize > size - offset) return std::nullopt;
    records.push_back({relationship, bytes + offset, recordSize});
    offset += recordSize;
  }
  return records;
}

}  // namespace

std::optional<ProcessorTopology> ProcessorTopology::FromBuffer(const unsigned char* bytes, size_t size) {
  if (bytes == nullptr && size != 0) return std::nullopt;
  const std::optional<std::vector<Record>> records = Records(bytes, size);
  if (!records) return std::nullopt;

  // The processors first, from the first group record: the numbering needs
  // every group's active mask before any other record can name a processor.
  ProcessorTopology topology;
  bool groupsSeen = false;
  for (const Record& r : *records) {
    // A second group record would number the same processors again, so later ones are skipped.
    if (r.relationship != L::RelationGroup || groupsSeen) continue;
    if (r.size < L::GroupInfoArray) return std::nullopt;
    const uint16_t active = At<uint16_t>(r.bytes, L::ActiveGroupCount);
    if (active > (r.size - L::GroupInfoArray) / L::GroupInfoSize) return std::nullopt;
    for (int g = 0; g < active; ++g) {
      const size_t info = L::GroupInfoArray + static_cast<size_t>(g) * L::GroupInfoSize;
      const uint64_t mask = At<uint64_t>(r.bytes, info + L::GroupInfoActiveMask);
      for (int bit = 0; bit < 64; ++bit) {
        if ((mask >> bit & 1) == 0) continue;
        TopologyProcessor p;
        // The number is the table's length before the push. With active masks 0b1011 and 0b11,
        // group 0's bits 0, 1 and 3 become 0, 1 and 2, and group 1's bits 0 and 1 become 3 and 4.
        p.number = static_cast<int>(topology.processors_.size());
        p.group = g;
        p.bit = bit;
        topology.processors_.push_back(p);
      }
    }
    groupsSeen = true;
  }
  if (topology.processors_.empty()) return std::nullopt;

  // The processors of a set of masks, by number.
  auto each = [&topology](const std::vector<GroupAffinity>& masks, auto&& apply) {
    // Allowed drops mask bits that name no active processor, so each number is a valid index and
    // inactive bits in a record do no harm.
    for (const int n : topology.Allowed(masks)) apply(topology.processors_[static_cast<size_t>(n)]);
  };
  for (const Record& r : *records) {
    switch (r.relationship) {
      case L::RelationProcessorCore:
      case L::RelationProcessorPackage: {
        if (r.size < L::ProcessorGroupMasks) return std::nullopt;
        const auto masks = Masks(r.bytes, r.size, L::ProcessorGroupMasks, At<uint16_t>(r.bytes, L::ProcessorGroupCount));
        if (!masks) return std::nullopt;
        if (r.relationship == L::RelationProcessorCore) {
          // Cores, like packages, are numbered by the order of their records in the buffer; the
          // records carry no number that is used here.
          const int core = topology.cores_++;
          const bool smt = (At<uint8_t>(r.bytes, L::ProcessorFlags) & L::LtpPcSmt) != 0;
          const int efficiency = At<uint8_t>(r.bytes, L::ProcessorEfficiencyClass);
          each(*masks, [&](TopologyProcessor& p) {
            p.core = core;
            p.smt = smt;
            p.efficiencyClass = efficiency;
          });
        } else {
          const int package = topology.packages_++;
          each(*masks, [&](TopologyProcessor& p) { p.package = package; });
        }
        break;
      }
      case L::RelationNumaNode:
      case L::RelationNumaNodeEx: {
        if (r.size < L::NumaGroupMasks) return std::nullopt;
        const auto masks =
            Masks(r.bytes, r.size, L::NumaGroupMasks, CountOrOne(At<uint16_t>(r.bytes, L::NumaGroupCount)));
        if (!masks) return std::nullopt;
        // Unlike cores and packages, a node keeps the number the record gives, so node numbers may
        // have gaps.
        const int node = static_cast<int>(At<uint32_t>(r.bytes, L::NumaNodeNumber));
        each(*masks, [&](TopologyProcessor& p) { p.numaNode = node; });
        break;
      }
      case L::RelationCache: {
        if (r.size < L::CacheGroupMasks) return std::nullopt;
        const auto masks =
            Masks(r.bytes, r.size, L::CacheGroupMasks, CountOrOne(At<uint16_t>(r.bytes, L::CacheGroupCount)));
        if (!masks) return std::nullopt;
        const uint32_t type = At<uint32_t>(r.bytes, L::CacheType);
        // Leaves out this one cache and goes on with the next record; it also bounds the value
        // cast to CacheKind below.
        if (type > L::CacheTrace) break;  // a kind not known here
        TopologyCache cache;
        cache.level = At<uint8_t>(r.bytes, L::CacheLevel);
        cache.associativity = At<uint8_t>(r.bytes, L::CacheAssociativity);
        cache.lineBytes = At<uint16_t>(r.bytes, L::CacheLineSize);
        cache.bytes = At<uint32_t>(r.bytes, L::CacheSize);
        cache.kind = static_cast<CacheKind>(type);
        cache.processors = *masks;
        topology.caches_.push_back(std::move(cache));
        break;
      }
      default:
        break;
    }
  }
  return topology;
}

// Counts distinct nodes, not the highest number: nodes 0 and 2 give 2.
int ProcessorTopology::NumaNodes() const {
  std::set<int> nodes;
  for (const TopologyProcessor& p : processors_) {
    if (p.numaNode >= 0) nodes.insert(p.numaNode);
  }
  return static_cast<int>(nodes.size());
}

bool ProcessorTopology::Smt() const {
  return std::any_of(processors_.begin(), processors_.end(), [](const TopologyProcessor& p) { return p.smt; });
}

std::vector<int> ProcessorTopology::EfficiencyClasses() const {
  std::set<int> classes;
  for (const TopologyProcessor& p : processors_) {
    // FromBuffer sets the core and the class together, so a processor without a core has no class
    // read from a record. The set makes the result distinct and ascending.
    if (p.core >= 0) classes.insert(p.efficiencyClass);
  }
  return {classes.begin(), classes.end()};
}

std::vector<TopologyCache> ProcessorTopology::CachesOf(int processor) const {
  std::vector<TopologyCache> caches;
  const std::optional<GroupProcessor> at = BindingOf(processor);
  // A number outside the table gives an empty list, the same as a processor with no caches.
  if (!at) return caches;
  for (const TopologyCache& cache : caches_) {
    const bool shares = std::any_of(cache.processors.begin(), cache.processors.end(), [&](const GroupAffinity& a) {
      return a.group == at->group && (a.mask >> at->bit & 1) != 0;
    });
    if (shares) caches.push_back(cache);
  }
  return caches;
}

// Walking the processors rather than the masks gives ascending numbers without duplicates, even
// where affinities overlap or repeat a group.
std::vector<int> ProcessorTopology::Allowed(const std::vector<GroupAffinity>& affinities) const {
  std::vector<int> allowed;
  for (const TopologyProcessor& p : processors_) {
    const bool named = std::any_of(affinities.begin(), affinities.end(), [&](const GroupAffinity& a) {
      return a.group == p.group && (a.mask >> p.bit & 1) != 0;
    });
    if (named) allowed.push_back(p.number);
  }
  return allowed;
}

std::vector<GroupAffinity> ProcessorTopology::Groups() const {
  std::vector<GroupAffinity> groups;
  for (const TopologyProcessor& p : processors_) {
    // Comparing with the last group alone is enough because processors_ is ordered by group. A
    // group with no active processor does not appear.
    if (groups.empty() || groups.back().group != p.group) groups.push_back({p.group, 0});
    groups.back().mask |= uint64_t{1} << p.bit;
  }
  return groups;
}

std::vector<GroupAffinity> ProcessorTopology::ProcessAffinities(const GroupAffinity& single) const {
  const std::vector<GroupAffinity> groups = Groups();
  for (const GroupAffinity& g : groups) {
    // Bits beyond the active ones do not matter: against an active mask of 0xF, 0xFF counts as the
    // whole group and yields every group, while 0x7 yields only itself.
    if (g.group == single.group && (single.mask & g.mask) == g.mask) return groups;
  }
  return {single};
}

std::optional<GroupProcessor> ProcessorTopology::BindingOf(int processor) const {
  // The negative test must come before the cast, which would turn -1 into a huge index.
  if (processor < 0 || static_cast<size_t>(processor) >= processors_.size()) return std::nullopt;
  const TopologyProcessor& p = processors_[static_cast<size_t>(processor)];
  return GroupProcessor{p.group, p.bit};
}

// The inverse of BindingOf, by linear search; a bit that is not active in its group has no number.
std::optional<int> ProcessorTopology::NumberOf(int group, int bit) const {
  for (const TopologyProcessor& p : processors_) {
    if (p.group == group && p.bit == bit) return p.number;
  }
  return std::nullopt;
}

}  // namespace orv::cli
