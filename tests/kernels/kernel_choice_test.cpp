// Which kernels a processor runs, and which one a run takes, against sets of
// instruction sets made up for the purpose.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "core/instruction_sets.h"
#include "kernels/kernel_choice.h"
#include "tests/kernels/kernel_cases.h"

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
