// What an x86 processor runs: the reading of CPUID's and XGETBV's words,
// case by case, and this processor's answer against what the operating
// system says of it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/instruction_sets.h"
#include "core/instruction_sets_x86.h"
#include "tests/support/x86_processor_facts.h"

namespace orv {
namespace {

using namespace x86_facts;

// Checks which AVX levels count as usable, first on made-up words and then on the machine at hand.
// The table goes through InstructionSetsFromWords, so its cases do not depend on the processor
// running the test. The second test holds DetectInstructionSets against the flags Linux lists,
// then against what InitInstructionSets leaves in ProcessorInstructionSets.
TEST(InstructionSets, ReadFromTheProcessorsWordsAndTheSavedStates) {
  struct Case {
    X86FeatureWords words;
    bool avxState, avx2, avx512;
    const char* what;
  };
  // The words are the highest CPUID leaf, leaf 1's flags, leaf 7's flags and XCR0. A level needs
  // both its flags and its saved registers: 0x67 has bits 5 and 6 but not bit 7, the one for
  // ZMM16-31, so avx512 is false while avx2 stays true.
  const Case cases[] = {
      {{7, OsXsave | Avx, Avx2 | Avx512All, ZmmSaved}, true, true, true, "AVX-512 and its state saved"},
      {{7, OsXsave | Avx, Avx2 | Avx512All, YmmSaved}, true, true, false, "AVX-512, but the OS saves only YMM"},
      {{7, OsXsave | Avx, Avx2 | Avx512All, 0x67}, true, true, false, "AVX-512, ZMM16-31 not saved"},
      {{7, OsXsave | Avx, Avx2 | Avx512All, 0x27}, true, true, false, "AVX-512, only the opmask state saved"},
      {{7, OsXsave | Avx, Avx2 | Avx512F | Avx512Dq | Avx512Bw, ZmmSaved}, true, true, false, "AVX-512 without VL"},
      {{7, OsXsave | Avx, Avx2 | Avx512F | Avx512Bw | Avx512Vl, ZmmSaved}, true, true, false, "AVX-512 without DQ"},
      {{7, Avx, Avx2 | Avx512All, ZmmSaved}, false, false, false, "no OSXSAVE: XCR0 means nothing"},
      {{7, OsXsave | Avx, Avx2, 0x3}, false, false, false, "AVX2, but the OS saves no YMM state"},
      {{7, OsXsave | Avx, Avx2, YmmSaved}, true, true, false, "AVX2 and its state saved"},
      {{7, OsXsave | Avx, 0, YmmSaved}, true, false, false, "AVX without AVX2"},
      {{7, OsXsave, Avx2 | Avx512All, ZmmSaved}, false, false, false, "no AVX flag: leaf 7 does not count"},
      {{6, OsXsave | Avx, Avx2 | Avx512All, ZmmSaved}, true, false, false, "leaf 7 beyond the highest leaf"},
      {{0, OsXsave | Avx, Avx2 | Avx512All, ZmmSaved}, false, false, false, "no leaf 1"},
  };
  for (const Case& c : cases) {
    const InstructionSets found = InstructionSetsFromWords(c.words);
    EXPECT_EQ(found.architecture, Architecture::X86) << c.what;
    EXPECT_EQ(found.avxState, c.avxState) << c.what;
    EXPECT_EQ(found.avx2, c.avx2) << c.what;
    EXPECT_EQ(found.avx512, c.avx512) << c.what;
  }
}

TEST(InstructionSets, AgreeWithWhatTheOperatingSystemLists) {
  const std::set<std::string> flags = CpuinfoFlags();
  // Without the skip, an empty set would read as a processor with no AVX at all.
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags to compare with";
  const InstructionSets found = DetectInstructionSets();
  EXPECT_EQ(found.architecture, Architecture::X86);
  // A set holds a name at most once, so the count is 0 or 1. Equality catches a level missed as
  // well as one claimed but not listed.
  EXPECT_EQ(found.avxState, flags.count("avx") == 1);
  EXPECT_EQ(found.avx2, flags.count("avx2") == 1);
  EXPECT_EQ(found.avx512, HasAvx512(flags));

  // The process's answer is the same, filled once.
  InitInstructionSets();
  EXPECT_EQ(ProcessorInstructionSets.avxState, found.avxState);
  EXPECT_EQ(ProcessorInstructionSets.avx2, found.avx2);
  EXPECT_EQ(ProcessorInstructionSets.avx512, found.avx512);
}

}  // namespace
}  // namespace orv
