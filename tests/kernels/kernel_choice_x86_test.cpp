// Which kernels an x86 processor runs and which one a run takes, from what
// the processor and its system say: the words of CPUID and XGETBV, as the
// processor manuals define their bits, read as orvmark reads them; and this
// processor's choice against the flags Linux lists for it. The order of
// preference is docs/kernels.md's: avx512 where AVX-512 (F, DQ, BW, VL) is
// there and the system saves its registers, else avx2, else six-lane.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/instruction_sets.h"
#include "core/instruction_sets_x86.h"
#include "kernels/kernel_choice.h"
#include "tests/support/x86_processor_facts.h"

namespace orv {
namespace {

TEST(KernelChoice, WhatRunsAndWhatIsTaken) {
  using namespace x86_facts;
  struct Case {
    X86FeatureWords words;
    bool avx2Runs, avx512Runs;
    KernelId widest;
    const char* why;
  };
  const Case cases[] = {
      {{1, 0, 0, 0}, false, false, KernelId::SixLane, "no AVX: the six-lane kernel"},
      {{7, OsXsave | Avx, 0, YmmSaved}, false, false, KernelId::SixLane, "AVX without AVX2"},
      {{7, OsXsave | Avx, Avx2, 0x3}, false, false, KernelId::SixLane, "AVX2, its registers not saved"},
      {{7, OsXsave | Avx, Avx2, YmmSaved}, true, false, KernelId::Avx2, "AVX2, as here"},
      {{7, OsXsave | Avx, Avx2 | Avx512All, YmmSaved}, true, false, KernelId::Avx2, "AVX-512, only YMM saved"},
      {{7, OsXsave | Avx, Avx2 | Avx512F, ZmmSaved}, true, false, KernelId::Avx2, "AVX-512 F alone"},
      // AVX-512's counts have been held against the reference on a processor
      // that runs it: taken wherever processor and system support it.
      {{7, OsXsave | Avx, Avx2 | Avx512All, ZmmSaved}, true, true, KernelId::Avx512, "AVX-512 runs and is taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const InstructionSets sets = InstructionSetsFromWords(c.words);
    EXPECT_TRUE(KernelRuns(KernelId::Pair, sets));
    EXPECT_TRUE(KernelRuns(KernelId::SixLane, sets));
    EXPECT_EQ(KernelRuns(KernelId::Avx2, sets), c.avx2Runs);
    EXPECT_EQ(KernelRuns(KernelId::Avx512, sets), c.avx512Runs);
    EXPECT_EQ(WidestKernel(sets), c.widest);
  }

  // This processor: what auto takes, by the flags Linux lists.
  const std::set<std::string> flags = CpuinfoFlags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags to compare with";
  InitInstructionSets();
  const KernelId here = HasAvx512(flags) ? KernelId::Avx512 : flags.count("avx2") ? KernelId::Avx2 : KernelId::SixLane;
  EXPECT_EQ(WidestKernel(ProcessorInstructionSets), here) << FactsOf(here).name;
  EXPECT_EQ(KernelRuns(KernelId::Avx2, ProcessorInstructionSets), flags.count("avx2") == 1);
  EXPECT_EQ(KernelRuns(KernelId::Avx512, ProcessorInstructionSets), HasAvx512(flags));
}

}  // namespace
}  // namespace orv
