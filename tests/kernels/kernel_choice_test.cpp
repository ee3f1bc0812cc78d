// Which kernels a processor runs, and which one a run takes: from x86's
// words as the manuals define them and this processor's flags, and against
// sets of instruction sets made up for the purpose.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/instruction_sets.h"
#include "core/instruction_sets_x86.h"
#include "kernels/kernel_choice.h"
#include "tests/kernels/kernel_cases.h"
#include "tests/support/x86_processor_facts.h"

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
      {"neon", KernelId::Neon, 2, kernel_cases::ProductRulePassTotal},
      {"sve", KernelId::Sve, 0, kernel_cases::ProductRulePassTotal},  // as long as the processor's vectors
      {"portable", KernelId::Portable, 1, kernel_cases::ProductRulePassTotal},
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
  for (const char* unknown : {"", "AVX2", "avx", "six_lane", "pair ", "NEON", "sve2", "auto"}) {
    EXPECT_EQ(KernelNamed(unknown), std::nullopt) << "'" << unknown << "'";
  }
}

// Which kernels an x86 processor runs and which one a run takes, from what
// the processor and its system say: the words of CPUID and XGETBV, as the
// processor manuals define their bits, read as orvmark reads them; and this
// processor's choice against the flags Linux lists for it. The order of
// preference is docs/kernels.md's: avx512 where AVX-512 (F, DQ, BW, VL) is
// there and the system saves its registers, else avx2, else six-lane.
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

  // This processor, where it is an x86 one: what auto takes, by the flags
  // Linux lists.
  InitInstructionSets();
  if (ProcessorInstructionSets.architecture != Architecture::X86) {
    GTEST_SKIP() << "the words' cases passed; this processor is no x86 one to compare with its flags";
  }
  const std::set<std::string> flags = CpuinfoFlags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags to compare with";
  const KernelId here = HasAvx512(flags) ? KernelId::Avx512 : flags.count("avx2") ? KernelId::Avx2 : KernelId::SixLane;
  EXPECT_EQ(WidestKernel(ProcessorInstructionSets), here) << FactsOf(here).name;
  EXPECT_EQ(KernelRuns(KernelId::Avx2, ProcessorInstructionSets), flags.count("avx2") == 1);
  EXPECT_EQ(KernelRuns(KernelId::Avx512, ProcessorInstructionSets), HasAvx512(flags));
}

TEST(KernelChoice, EachArchitectureRunsItsOwnKernelsAndThePortableOne) {
  struct Case {
    InstructionSets sets;
    const char* why;
    // Which of avx512, avx2, six-lane, pair, sve, neon, portable run.
    bool runs[7];
    int sveDoubles;
  };
  constexpr Architecture X86 = Architecture::X86;
  constexpr Architecture Arm = Architecture::Aarch64;
  const Case cases[] = {
      {{X86, true, true, true}, "x86-64 with AVX-512", {true, true, true, true, false, false, true}, 0},
      {{Arm, false, false, false, true, false, 0}, "NEON alone", {false, false, false, false, false, true, true}, 0},
      {{Arm, false, false, false, true, true, 16}, "SVE of 128 bits", {false, false, false, false, true, true, true}, 2},
      {{Arm, false, false, false, true, true, 64}, "SVE of 512 bits", {false, false, false, false, true, true, true}, 8},
      {{Arm, false, false, false, true, true, 256}, "SVE of 2048 bits", {false, false, false, false, true, true, true}, 32},
      {{Architecture::Other}, "another processor", {false, false, false, false, false, false, true}, 0},
  };
  const KernelId kernels[7] = {KernelId::Avx512, KernelId::Avx2, KernelId::SixLane, KernelId::Pair,
                               KernelId::Sve,    KernelId::Neon, KernelId::Portable};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(KernelRuns(kernels[k], c.sets), c.runs[k]) << FactsOf(kernels[k]).name;
    EXPECT_EQ(DoublesPerVector(KernelId::Sve, c.sets), c.sveDoubles);
    EXPECT_EQ(DoublesPerVector(KernelId::Neon, c.sets), 2);
    // Whatever else is tested, auto never takes a kernel the processor cannot run.
    EXPECT_TRUE(KernelRuns(WidestKernel(c.sets), c.sets));
  }
  // The portable kernel is auto's choice only where nothing else runs.
  EXPECT_EQ(WidestKernel({Architecture::Other}), KernelId::Portable);
  EXPECT_EQ(WidestKernel({X86}), KernelId::SixLane);
}

// What a result records that the kernel computed with: SVE with its length.
TEST(KernelChoice, InstructionSetTextGivesSvesVectorLength) {
  constexpr Architecture Arm = Architecture::Aarch64;
  struct Case {
    KernelId kernel;
    InstructionSets sets;
    const char* text;
  };
  const Case cases[] = {
      {KernelId::Sve, {Arm, false, false, false, true, true, 16}, "SVE, 128-bit"},
      {KernelId::Sve, {Arm, false, false, false, true, true, 32}, "SVE, 256-bit"},
      {KernelId::Sve, {Arm, false, false, false, true, true, 256}, "SVE, 2048-bit"},
      {KernelId::Sve, {Arm, false, false, false, true}, "SVE"},  // no SVE here: no length to give
      {KernelId::Neon, {Arm, false, false, false, true, true, 64}, "NEON"},
      {KernelId::Avx512, {Architecture::X86, true, true, true}, "AVX-512"},
      {KernelId::Pair, {Architecture::X86}, "x87"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstructionSetText(c.kernel, c.sets), c.text) << c.text;
}

TEST(KernelChoice, KernelsOfAnotherArchitectureSaySo) {
  const InstructionSets x86{Architecture::X86};
  const InstructionSets arm{Architecture::Aarch64, false, false, false, true};
  const InstructionSets other{Architecture::Other};
  struct Case {
    KernelId kernel;
    const InstructionSets* sets;
    std::optional<std::string_view> why;
  };
  const Case cases[] = {
      {KernelId::Avx2, &arm, "it is not an x86-64 processor"},
      {KernelId::Pair, &arm, "it is not an x86-64 processor"},
      {KernelId::Avx512, &other, "it is not an x86-64 processor"},
      {KernelId::Neon, &x86, "it is not a 64-bit ARM processor"},
      {KernelId::Sve, &other, "it is not a 64-bit ARM processor"},
      // One of its own architecture that it lacks: the instruction set says why, not this.
      {KernelId::Avx512, &x86, std::nullopt},
      {KernelId::Sve, &arm, std::nullopt},
      {KernelId::Portable, &x86, std::nullopt},
      {KernelId::Portable, &arm, std::nullopt},
      {KernelId::Portable, &other, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FactsOf(c.kernel).name);
    EXPECT_EQ(ForeignArchitecture(c.kernel, *c.sets), c.why);
  }
}

}  // namespace
}  // namespace orv
