#include "kernels/kernel_choice.h"

namespace orv {
namespace {

// One pass's total by each rule: the eight scenes' sums of counts.
constexpr uint32_t ProductRulePassTotal = 998924025u;
constexpr uint32_t SixLaneRulePassTotal = 998923940u;

// Widest first.
constexpr KernelFacts Facts[] = {
    {KernelId::Avx512, "avx512", "AVX-512", 8, RealPartRule::Product, ProductRulePassTotal, false},
    {KernelId::Avx2, "avx2", "AVX2", 4, RealPartRule::Product, ProductRulePassTotal, true},
    {KernelId::SixLane, "six-lane", "SSE2", 2, RealPartRule::FirstSixByAdditions, SixLaneRulePassTotal, true},
    {KernelId::Pair, "pair", "x87", 1, RealPartRule::Product, ProductRulePassTotal, true},
};

}  // namespace

const KernelFacts& FactsOf(KernelId kernel) {
  for (const KernelFacts& f : Facts) {
    if (f.id == kernel) return f;
  }
  return Facts[3];
}

std::optional<KernelId> KernelNamed(std::string_view name) {
  for (const KernelFacts& f : Facts) {
    if (f.name == name) return f.id;
  }
  return std::nullopt;
}

bool KernelRuns(KernelId kernel, const InstructionSets& sets) {
  switch (kernel) {
    case KernelId::Pair:
    case KernelId::SixLane:
      return true;  // x86-64 always has the x87 unit and SSE2
    case KernelId::Avx2:
      return sets.avx2;
    case KernelId::Avx512:
      return sets.avx512;
  }
  return false;
}

KernelId WidestTestedKernel(const InstructionSets& sets) {
  for (const KernelFacts& f : Facts) {
    if (f.countsTested && KernelRuns(f.id, sets)) return f.id;
  }
  return KernelId::Pair;
}

}  // namespace orv
