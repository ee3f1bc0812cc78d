/*
 * Sorts processors into kinds by one field chosen for the whole machine, ranks and names the
 * kinds, and lays out the order in which a run takes the allowed processors. CoreKindsOf asks
 * SplitOf for the field, gathers processors under a key made from it, then calls Rank before Name,
 * as a name may depend on the rank. ProcessorOrderOf starts from those kinds, has CoresOf sort the
 * cores of each, and deals their processors out in rounds. The lookups are binary searches, so a
 * kind's processors must stay ascending. Nothing is kept between calls.
 */
#include "cli/host/core_kinds.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace orv::cli {
namespace {

using Facts = std::vector<ProcessorKindFacts>;

// What tells the processors apart, in the order asked (core_kinds.h).
enum class Split { Nothing, HybridType, Part, Capacity, EfficiencyClass, Clock };

// Every processor has the field and they do not all have the same.
template <class T>
bool TellsApart(const Facts& facts, std::optional<T> ProcessorKindFacts::*field) {
  // One processor without the field settles it as false. A true result therefore lets callers
  // dereference the field on every processor, as CoreKindsOf does when it builds its keys.
  std::set<T> values;
  for (const ProcessorKindFacts& f : facts) {
    if (!(f.*field)) return false;
    values.insert(*(f.*field));
  }
  return values.size() >= 2;
}

template <class T>
bool AnyHas(const Facts& facts, std::optional<T> ProcessorKindFacts::*field) {
  return std::any_of(facts.begin(), facts.end(), [&](const ProcessorKindFacts& f) { return (f.*field).has_value(); });
}

// The parts that come at more than one capacity (an absent one counting as one).
std::set<std::string> PartsAtTwoCapacities(const Facts& facts) {
  std::map<std::string, std::set<std::optional<int>>> capacities;
  for (const ProcessorKindFacts& f : facts) {
    if (f.part) capacities[*f.part].insert(f.capacity);
  }
  std::set<std::string> parts;
  for (const auto& [part, values] : capacities) {
    if (values.size() >= 2) parts.insert(part);
  }
  return parts;
}

bool EveryHasAPart(const Facts& facts) {
  return std::all_of(facts.begin(), facts.end(), [](const ProcessorKindFacts& f) { return f.part.has_value(); });
}

// The clocks as kinds: each distinct maximum, from the highest down, joins
// the kind of the next higher one where it is within 15 % of it. The index
// of each maximum's kind.
std::map<double, int> ClockKinds(const Facts& facts) {
  // Every processor must have a maximum, which SplitOf makes sure of first. Each maximum is
  // compared with its next higher neighbour, not with the top of its kind, so kinds can chain: of
  // 5000, 4300, 3700 and 2500 MHz the first three are kind 0, though 3700 is 26 % below 5000, and
  // 2500 is kind 1 (250000 < 3700 * 85 = 314500).
  std::set<double> maxima;
  for (const ProcessorKindFacts& f : facts) maxima.insert(*f.maxMhz);
  std::map<double, int> kinds;
  int kind = 0;
  double higher = 0;
  for (auto it = maxima.rbegin(); it != maxima.rend(); ++it) {
    // Another kind where lower < 85 % of higher, asked without rounding 0.85,
    // so that a maximum exactly 15 % below is of the same kind.
    if (it != maxima.rbegin() && *it * 100 < higher * 85) ++kind;
    kinds[*it] = kind;
    higher = *it;
  }
  return kinds;
}

Split SplitOf(const Facts& facts) {
  if (TellsApart(facts, &ProcessorKindFacts::hybridType)) return Split::HybridType;
  // A single part at two capacities also splits by part. PartsAtTwoCapacities passes over
  // processors without a part, so EveryHasAPart has to be asked as well: CoreKindsOf dereferences
  // the part of every processor under this split.
  if (TellsApart(facts, &ProcessorKindFacts::part) || (EveryHasAPart(facts) && !PartsAtTwoCapacities(facts).empty())) {
    return Split::Part;
  }
  if (TellsApart(facts, &ProcessorKindFacts::capacity)) return Split::Capacity;
  if (TellsApart(facts, &ProcessorKindFacts::efficiencyClass)) return Split::EfficiencyClass;
  // Differing clocks alone do not make a split: 5000 and 4800 MHz fall into one kind, and the
  // answer is then Nothing.
  const bool otherKnown = AnyHas(facts, &ProcessorKindFacts::hybridType) || AnyHas(facts, &ProcessorKindFacts::part) ||
                          AnyHas(facts, &ProcessorKindFacts::capacity) ||
                          AnyHas(facts, &ProcessorKindFacts::efficiencyClass);
  // The lowest maximum's kind is the last.
  if (!otherKnown && TellsApart(facts, &ProcessorKindFacts::maxMhz) && ClockKinds(facts).begin()->second > 0) {
    return Split::Clock;
  }
  return Split::Nothing;
}

// A kind as it is gathered, with what ranks and names it.
struct Gathered {
  CoreKind kind;
  // Held apart from kind.capacity, which may be filled from highestPerf instead: a name may only
  // quote a real cpu_capacity.
  std::optional<int> cpuCapacity;  // the highest of its processors'
  std::optional<int> highestPerf;  // the same
  // This and the part are absent once two processors of the kind disagree on them.
  std::optional<std::string> hybridType;
  std::optional<int> efficiencyClass;
  std::optional<std::string> part;
  bool namedByCapacity = false;  // its part comes at two capacities
  int lowest = 0;
};

// An absent value changes nothing, so one processor with an unread file does not erase what the
// others told.
template <class T>
void KeepHighest(std::optional<T>& kept, const std::optional<T>& value) {
  if (value && (!kept || *value > *kept)) kept = value;
}

// 0 for performance, 1 for efficient, 2 for any other type.
int HybridRank(const std::string& type) { return type == "performance" ? 0 : type == "efficient" ? 1 : 2; }

// The fastest first (core_kinds.h): each measure only where every kind has it.
void Rank(std::vector<Gathered>& kinds) {
  // Which measures count is settled for all kinds before sorting. Deciding it pair by pair could
  // rank a over b, b over c and c over a, an order std::sort does not allow. It also lets the
  // comparison dereference the optionals.
  const auto every = [&](auto has) { return std::all_of(kinds.begin(), kinds.end(), has); };
  const bool byCapacity = every([](const Gathered& g) { return g.kind.capacity.has_value(); });
  const bool byClock = every([](const Gathered& g) { return g.kind.maxMhz.has_value(); });
  const bool byType = every([](const Gathered& g) { return g.hybridType.has_value(); });
  const bool byClass = every([](const Gathered& g) { return g.efficiencyClass.has_value(); });
  std::sort(kinds.begin(), kinds.end(), [&](const Gathered& a, const Gathered& b) {
    if (byCapacity && *a.kind.capacity != *b.kind.capacity) return *a.kind.capacity > *b.kind.capacity;
    if (byClock && *a.kind.maxMhz != *b.kind.maxMhz) return *a.kind.maxMhz > *b.kind.maxMhz;
    if (byType && HybridRank(*a.hybridType) != HybridRank(*b.hybridType)) {
      return HybridRank(*a.hybridType) < HybridRank(*b.hybridType);
    }
    if (byClass && *a.efficiencyClass != *b.efficiencyClass) return *a.efficiencyClass > *b.efficiencyClass;
    // Distinct processor numbers make this the final tie-break, so the result does not hang on how
    // std::sort treats equals.
    return a.lowest < b.lowest;
  });
}

// "performance", "middle" or "middle 1", "middle 2", ..., "efficient".
std::string RankName(size_t rank, size_t kinds) {
  if (rank == 0) return "performance";
  if (rank + 1 == kinds) return "efficient";
  // With three kinds rank 1 is the only one between; with four, ranks 1 and 2 become "middle 1"
  // and "middle 2".
  if (kinds == 3) return "middle";
  return "middle " + std::to_string(rank);
}

void Name(std::vector<Gathered>& kinds, Split split, const std::string& allAlikeName) {
  for (size_t rank = 0; rank < kinds.size(); ++rank) {
    Gathered& g = kinds[rank];
    if (kinds.size() == 1) {
      // The part is still set only if all processors agree on it, or none has one to disagree
      // with.
      g.kind.name = g.part.value_or(allAlikeName);
    } else if (split == Split::HybridType) {
      // Present here: this split needs a type on every processor, and the key keeps each kind to
      // one type.
      g.kind.name = *g.hybridType;
    } else if (split == Split::Part) {
      g.kind.name = *g.part;
      // Processors of such a part that have no capacity form a kind of their own, which bears the
      // bare part name and so still differs from the others.
      if (g.namedByCapacity && g.cpuCapacity) g.kind.name += " (capacity " + std::to_string(*g.cpuCapacity) + ")";
    } else {
      g.kind.name = RankName(rank, kinds.size());
    }
  }
}

// A core of one kind as the order takes it: its allowed processors
// (ascending) and what ranks it among the kind's cores.
struct OrderCore {
  std::vector<int> processors;
  std::optional<int> highestPerf;
  std::optional<int> capacity;
  std::optional<double> maxMhz;
};

// The preferred first (core_kinds.h); an absent measure after any known.
bool TakenBefore(const OrderCore& a, const OrderCore& b) {
  // An empty optional compares less than any value, so ">" puts known measures before absent ones.
  if (a.highestPerf != b.highestPerf) return a.highestPerf > b.highestPerf;
  if (a.capacity != b.capacity) return a.capacity > b.capacity;
  if (a.maxMhz != b.maxMhz) return a.maxMhz > b.maxMhz;
  // Needs at least one processor in each core; CoresOf drops the empty ones before it sorts.
  return a.processors.front() < b.processors.front();
}

// The cores of `kind` that have allowed processors, in the order taken.
std::vector<OrderCore> CoresOf(const CoreKind& kind, const std::map<int, const ProcessorKindFacts*>& facts,
                               const std::set<int>& allowed) {
  std::map<int, OrderCore> byCore;  // a known core by its id
  std::vector<OrderCore> alone;     // a processor of no known core
  for (const int p : kind.processors) {
    const ProcessorKindFacts& f = *facts.at(p);
    OrderCore single;
    // Refers to the shared entry of a known core, or to the local one, which is copied into
    // `alone` below.
    OrderCore& core = f.core ? byCore[*f.core] : single;
    if (allowed.count(p) != 0) core.processors.push_back(p);
    // Siblings that are not allowed still count towards the core's measures; they are only kept
    // out of its processors.
    KeepHighest(core.highestPerf, f.highestPerf);
    KeepHighest(core.capacity, f.capacity);
    KeepHighest(core.maxMhz, f.maxMhz);
    if (!f.core && !single.processors.empty()) alone.push_back(single);
  }
  std::vector<OrderCore> cores = std::move(alone);
  for (auto& [id, core] : byCore) {
    if (!core.processors.empty()) cores.push_back(core);
  }
  std::sort(cores.begin(), cores.end(), TakenBefore);
  return cores;
}

}  // namespace

// The pointer leads into `kinds` and lasts only as long as that vector is left unchanged.
const CoreKind* KindListing(const std::vector<CoreKind>& kinds, int processor) {
  for (const CoreKind& kind : kinds) {
    if (std::binary_search(kind.processors.begin(), kind.processors.end(), processor)) return &kind;
  }
  return nullptr;
}

const CoreKind* ProcessorOrder::KindOf(int processor) const { return KindListing(kinds, processor); }

std::vector<KindProcessor> FirstOfEachKind(const std::vector<CoreKind>& kinds, const std::vector<int>& order) {
  std::vector<KindProcessor> firsts;
  for (const CoreKind& kind : kinds) {
    const auto first = std::find_if(order.begin(), order.end(), [&kind](int processor) {
      return std::binary_search(kind.processors.begin(), kind.processors.end(), processor);
    });
    if (first != order.end()) firsts.push_back({kind.name, *first});
  }
  return firsts;
}

std::vector<CoreKind> CoreKindsOf(const std::vector<ProcessorKindFacts>& facts, const std::string& allAlikeName) {
  if (facts.empty()) return {};
  const Split split = SplitOf(facts);
  const std::set<std::string> partsAtTwoCapacities = PartsAtTwoCapacities(facts);
  const std::map<double, int> clockKinds = split == Split::Clock ? ClockKinds(facts) : std::map<double, int>{};

  // Each processor into its kind, by the key of what tells them apart.
  std::map<std::pair<std::string, int64_t>, Gathered> gathered;
  for (const ProcessorKindFacts& f : facts) {
    // Stays at its default under Split::Nothing, so all processors share one key and make one
    // kind.
    std::pair<std::string, int64_t> key;
    switch (split) {
      case Split::Nothing: break;
      case Split::HybridType: key.first = *f.hybridType; break;
      case Split::Part:
        key.first = *f.part;
        // Only a part at two capacities has the capacity in its key: A at 1024 and 870 with B at
        // 300 gives (A, 1024), (A, 870) and (B, 0). The -1 sets processors without a capacity
        // apart, as PartsAtTwoCapacities counts them.
        if (partsAtTwoCapacities.count(*f.part) != 0) key.second = f.capacity.value_or(-1);
        break;
      case Split::Capacity: key.second = *f.capacity; break;
      case Split::EfficiencyClass: key.second = *f.efficiencyClass; break;
      case Split::Clock: key.second = clockKinds.at(*f.maxMhz); break;
    }
    // Asked before operator[], which creates the entry.
    const bool first = gathered.count(key) == 0;
    Gathered& g = gathered[key];
    g.kind.processors.push_back(f.processor);
    KeepHighest(g.cpuCapacity, f.capacity);
    KeepHighest(g.highestPerf, f.highestPerf);
    KeepHighest(g.kind.maxMhz, f.maxMhz);
    KeepHighest(g.efficiencyClass, f.efficiencyClass);
    if (first) {
      g.hybridType = f.hybridType;
      g.part = f.part;
      g.lowest = f.processor;
    } else {
      // Once reset it stays absent, whatever later processors have.
      if (g.hybridType != f.hybridType) g.hybridType.reset();
      if (g.part != f.part) g.part.reset();
      g.lowest = std::min(g.lowest, f.processor);
    }
    // The split is tested first, as only Split::Part guarantees a part to dereference.
    g.namedByCapacity = split == Split::Part && partsAtTwoCapacities.count(*f.part) != 0;
  }

  std::vector<Gathered> kinds;
  for (auto& [key, g] : gathered) {
    std::sort(g.kind.processors.begin(), g.kind.processors.end());
    g.kind.capacity = g.cpuCapacity ? g.cpuCapacity : g.highestPerf;
    kinds.push_back(std::move(g));
  }
  Rank(kinds);
  Name(kinds, split, allAlikeName);
  std::vector<CoreKind> result;
  for (Gathered& g : kinds) result.push_back(std::move(g.kind));
  return result;
}

ProcessorOrder ProcessorOrderOf(const std::vector<ProcessorKindFacts>& facts, const std::vector<int>& allowed,
                                const std::string& allAlikeName) {
  ProcessorOrder order;
  if (facts.empty()) {
    order.processors = allowed;
    if (allowed.empty()) return order;
    CoreKind kind;
    kind.name = allAlikeName;
    kind.processors = allowed;
    // The kind's list is sorted and rid of duplicates for the binary search, while
    // order.processors keeps the caller's order as given.
    std::sort(kind.processors.begin(), kind.processors.end());
    kind.processors.erase(std::unique(kind.processors.begin(), kind.processors.end()), kind.processors.end());
    order.kinds.push_back(kind);
    return order;
  }
  order.kinds = CoreKindsOf(facts, allAlikeName);
  std::map<int, const ProcessorKindFacts*> byProcessor;
  // Points into `facts`; where a processor is named twice, the first entry counts.
  for (const ProcessorKindFacts& f : facts) byProcessor.emplace(f.processor, &f);
  const std::set<int> allowedSet(allowed.begin(), allowed.end());

  for (const CoreKind& kind : order.kinds) {
    const std::vector<OrderCore> cores = CoresOf(kind, byProcessor, allowedSet);
    size_t rounds = 0;
    for (const OrderCore& core : cores) rounds = std::max(rounds, core.processors.size());
    bool siblingsMarked = false;
    // Round r takes the processor at index r of each core that has one. With performance cores
    // {0,4} and {1,5} and efficient cores {2} and {3}, the order is 0, 1, 4, 5, 2, 3, with marks
    // at 3 (performance, smt) and 5 (efficient).
    for (size_t round = 0; round < rounds; ++round) {
      for (size_t c = 0; c < cores.size(); ++c) {
        if (cores[c].processors.size() <= round) continue;
        // The position, from 1, of the processor about to be added.
        const int threads = static_cast<int>(order.processors.size()) + 1;
        if (round == 0 && c == 0 && threads > 1) order.marks.push_back({threads, kind.name, false});
        // A flag rather than c == 0, since the first core may have just one allowed processor and
        // be skipped in this round.
        if (round == 1 && !siblingsMarked) {
          order.marks.push_back({threads, kind.name, true});
          siblingsMarked = true;
        }
        order.processors.push_back(cores[c].processors[round]);
      }
    }
  }
  std::set<int> taken(order.processors.begin(), order.processors.end());
  for (const int p : allowed) {
    // The insertion into `taken` also drops repeats within `allowed`.
    if (byProcessor.count(p) == 0 && taken.insert(p).second) order.processors.push_back(p);
  }
  return order;
}

}  // namespace orv::cli
