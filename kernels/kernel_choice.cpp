/*
 * Answers questions about the row kernels from one constant table, Facts. FactsOf looks a kernel
 * up by id, and the other functions combine its row with the instruction sets the caller passes
 * in, so nothing here probes the processor. KernelRuns rejects a foreign architecture before it
 * looks at single instruction sets, and WidestKernel takes the first row that passes it. The order
 * of the table is therefore part of the choice.
 */
#include "kernels/kernel_choice.h"

#include <iterator>

#include "core/scenes.h"

namespace orv {
namespace {

// The scene sums of scenes 0 ... 7 by each rule. The six-lane kernel's real
// parts of columns 0 ... 5 come from additions, which moves a few counts of
// scenes 1 and 2.
constexpr uint32_t ProductRuleSums[SceneCount] = {144531206u, 131066328u, 46590910u, 84948708u,
                                                  471153019u, 47006478u,  8002243u,  65625133u};
// Lower than the product rule's sums by 12 in scene 1 and by 73 in scene 2, equal elsewhere.
constexpr uint32_t SixLaneRuleSums[SceneCount] = {144531206u, 131066316u, 46590837u, 84948708u,
                                                  471153019u, 47006478u,  8002243u,  65625133u};

// One pass's total: the eight scenes' sums.
constexpr uint32_t PassTotal(const uint32_t (&sums)[SceneCount]) {
  // 32 bits suffice: the product rule's total is 998924025, the six-lane rule's 85 less.
  uint32_t total = 0;
  for (uint32_t s : sums) total += s;
  return total;
}

// Each architecture's widest first, the portable kernel last: it is what
// `auto` takes only where nothing else runs.
constexpr KernelFacts Facts[] = {
    {KernelId::Avx512, "avx512", "AVX-512", Architecture::X86, 8, ProductRuleSums, PassTotal(ProductRuleSums)},
    {KernelId::Avx2, "avx2", "AVX2", Architecture::X86, 4, ProductRuleSums, PassTotal(ProductRuleSums)},
    {KernelId::SixLane, "six-lane", "SSE2", Architecture::X86, 2, SixLaneRuleSums, PassTotal(SixLaneRuleSums)},
    {KernelId::Pair, "pair", "x87", Architecture::X86, 1, ProductRuleSums, PassTotal(ProductRuleSums)},
    {KernelId::Sve, "sve", "SVE", Architecture::Aarch64, 0, ProductRuleSums, PassTotal(ProductRuleSums)},
    {KernelId::Neon, "neon", "NEON", Architecture::Aarch64, 2, ProductRuleSums, PassTotal(ProductRuleSums)},
    {KernelId::Portable, "portable", "C++", Architecture::Other, 1, ProductRuleSums, PassTotal(ProductRuleSums)},
};

}  // namespace

const KernelFacts& FactsOf(KernelId kernel) {
  for (const KernelFacts& f : Facts) {
    if (f.id == kernel) return f;
  }
  // An id without a row gets the last one, so the portable kernel has to stay at the end.
  return Facts[std::size(Facts) - 1];
}

// The match is exact and case-sensitive: "avx2" is found, "AVX2" is not.
std::optional<KernelId> KernelNamed(std::string_view name) {
  for (const KernelFacts& f : Facts) {
    if (f.name == name) return f.id;
  }
  return std::nullopt;
}

std::optional<std::string_view> ForeignArchitecture(KernelId kernel, const InstructionSets& sets) {
  const Architecture architecture = FactsOf(kernel).architecture;
  if (architecture == Architecture::Other || architecture == sets.architecture) return std::nullopt;
  switch (architecture) {
    case Architecture::X86:
      return "it is not an x86-64 processor";
    case Architecture::Aarch64:
      return "it is not a 64-bit ARM processor";
    // Answered before the switch; listed so that every architecture has its case.
    case Architecture::Other:
      break;
  }
  return std::nullopt;
}

bool KernelRuns(KernelId kernel, const InstructionSets& sets) {
  // Has to come first: the pair and six-lane cases below return true without looking at sets.
  if (ForeignArchitecture(kernel, sets)) return false;
  switch (kernel) {
    case KernelId::Pair:
    case KernelId::SixLane:
      return true;  // x86-64 always has the x87 unit and SSE2
    case KernelId::Avx2:
      return sets.avx2;
    case KernelId::Avx512:
      return sets.avx512;
    case KernelId::Neon:
      return sets.neon;
    case KernelId::Sve:
      return sets.sve;
    case KernelId::Portable:
      return true;
  }
  return false;
}

int DoublesPerVector(KernelId kernel, const InstructionSets& sets) {
  // A 32-byte vector gives 32 / 8 = 4 doubles.
  if (kernel == KernelId::Sve) return sets.sve ? sets.sveVectorBytes / static_cast<int>(sizeof(double)) : 0;
  return FactsOf(kernel).doublesPerVector;
}

std::string InstructionSetText(KernelId kernel, const InstructionSets& sets) {
  std::string text(FactsOf(kernel).unit);
  if (kernel == KernelId::Sve && sets.sve) text += ", " + std::to_string(sets.sveVectorBytes * 8) + "-bit";
  return text;
}

// On x86 with AVX2 but no AVX-512 the first row fails and Avx2 is returned. SVE precedes NEON, so
// it wins even when its vectors are only 128 bits long.
KernelId WidestKernel(const InstructionSets& sets) {
  for (const KernelFacts& f : Facts) {
    if (KernelRuns(f.id, sets)) return f.id;
  }
  return KernelId::Portable;
}

}  // namespace orv
