// Which kernels a processor runs, and which one a run takes: the processor's
// answer against what the operating system says of it, and the choice
// against sets of instruction sets made up for the purpose.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/instruction_sets.h"
#include "kernels/kernel_choice.h"
#include "tests/kernel_cases.h"

namespace orv {
namespace {

// The flags of the first processor in /proc/cpuinfo: Linux lists avx, avx2
// and the avx512 subsets only where it also saves their registers.
std::set<std::string> CpuinfoFlags() {
  std::ifstream in("/proc/cpuinfo");
  std::set<std::string> flags;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word; words >> word;) flags.insert(word);
    break;
  }
  return flags;
}

TEST(InstructionSets, AgreeWithWhatTheOperatingSystemLists) {
  const std::set<std::string> flags = CpuinfoFlags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags to compare with";
  const InstructionSets found = DetectInstructionSets();
  EXPECT_EQ(found.avxState, flags.count("avx") == 1);
  EXPECT_EQ(found.avx2, flags.count("avx2") == 1);
  const bool avx512 = flags.count("avx512f") && flags.count("avx512dq") && flags.count("avx512bw") &&
                      flags.count("avx512vl");
  EXPECT_EQ(found.avx512, avx512);

  // The process's answer is the same, filled once.
  InitInstructionSets();
  EXPECT_EQ(ProcessorInstructionSets.avxState, found.avxState);
  EXPECT_EQ(ProcessorInstructionSets.avx2, found.avx2);
  EXPECT_EQ(ProcessorInstructionSets.avx512, found.avx512);
}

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

TEST(KernelChoice, WhatRunsAndWhatIsTaken) {
  struct Case {
    InstructionSets sets;
    bool avx2Runs, avx512Runs;
    KernelId widest;
    const char* why;
  };
  const Case cases[] = {
      {{false, false, false}, false, false, KernelId::SixLane, "no AVX: the six-lane kernel"},
      {{true, false, false}, false, false, KernelId::SixLane, "AVX without AVX2"},
      {{true, true, false}, true, false, KernelId::Avx2, "AVX2, as here"},
      // AVX-512's counts have been held against the reference on a processor
      // that runs it: taken wherever processor and system support it.
      {{true, true, true}, true, true, KernelId::Avx512, "AVX-512 runs and is taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_TRUE(KernelRuns(KernelId::Pair, c.sets));
    EXPECT_TRUE(KernelRuns(KernelId::SixLane, c.sets));
    EXPECT_EQ(KernelRuns(KernelId::Avx2, c.sets), c.avx2Runs);
    EXPECT_EQ(KernelRuns(KernelId::Avx512, c.sets), c.avx512Runs);
    EXPECT_EQ(WidestTestedKernel(c.sets), c.widest);
  }
  for (const KernelId k : AllKernels) EXPECT_TRUE(FactsOf(k).countsTested) << FactsOf(k).name;
}

}  // namespace
}  // namespace orv
