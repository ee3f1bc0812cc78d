// Which kernels a processor runs, and which one a run takes, against sets of
// instruction sets made up for the purpose.
#include <gtest/gtest.h>

#include "core/instruction_sets.h"
#include "kernels/kernel_choice.h"
#include "tests/kernel_cases.h"

namespace orv {
namespace {

TEST(KernelChoice, NamesAndFacts) {
  struct Case {
    const char* name;
    KernelId id;
    int doublesPerVector;
    uint32_t passTotal;
  };
  const Case cases[] = {
      {"pair", KernelId::Pair, 1, kernel_cases::ProductRulePassTotal},
      {"six-lane", KernelId::SixLane, 2, scene_sums::FirstSixByAdditionsPassTotal},  // columns 0..5 by additions
      {"avx2", KernelId::Avx2, 4, kernel_cases::ProductRulePassTotal},
      {"avx512", KernelId::Avx512, 8, kernel_cases::ProductRulePassTotal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KernelNamed(c.name), c.id);
    const KernelFacts& facts = FactsOf(c.id);
    EXPECT_EQ(facts.id, c.id);
    EXPECT_EQ(facts.name, c.name);
    EXPECT_EQ(facts.doublesPerVector, c.doublesPerVector);
    EXPECT_EQ(facts.passTotal, c.passTotal);
  }
  for (const char* unknown : {"", "AVX2", "avx", "six_lane", "pair "}) {
    EXPECT_EQ(KernelNamed(unknown), std::nullopt) << "'" << unknown << "'";
  }
}

// Walks the x86 sets from the poorest to the richest. After the architecture, the three flags are
// avxState, avx2 and avx512, in that order.
TEST(KernelChoice, WhatRunsAndWhatIsTaken) {
  struct Case {
    InstructionSets sets;
    bool avx2Runs, avx512Runs;
    KernelId widest;
    const char* why;
  };
  constexpr Architecture X86 = Architecture::X86;
  const Case cases[] = {
      {{X86, false, false, false}, false, false, KernelId::SixLane, "no AVX: the six-lane kernel"},
      {{X86, true, false, false}, false, false, KernelId::SixLane, "AVX without AVX2"},
      {{X86, true, true, false}, true, false, KernelId::Avx2, "AVX2, as here"},
      // AVX-512's counts have been held against the reference on a processor
      // that runs it: taken wherever processor and system support it.
      {{X86, true, true, true}, true, true, KernelId::Avx512, "AVX-512 runs and is taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Pair and six-lane need none of the three flags, so they run in every case here and leave
    // six-lane as the choice when AVX2 is lacking. AVX state alone changes nothing, as the second
    // case shows.
    EXPECT_TRUE(KernelRuns(KernelId::Pair, c.sets));
    EXPECT_TRUE(KernelRuns(KernelId::SixLane, c.sets));
    EXPECT_EQ(KernelRuns(KernelId::Avx2, c.sets), c.avx2Runs);
    EXPECT_EQ(KernelRuns(KernelId::Avx512, c.sets), c.avx512Runs);
    EXPECT_EQ(WidestTestedKernel(c.sets), c.widest);
  }
  // The choice above is named for tested kernels, so these four must be marked as such for the
  // widest that runs to be the one taken.
  for (const KernelId k : {KernelId::Pair, KernelId::SixLane, KernelId::Avx2, KernelId::Avx512}) {
    EXPECT_TRUE(FactsOf(k).countsTested) << FactsOf(k).name;
  }
}

}  // namespace
}  // namespace orv
