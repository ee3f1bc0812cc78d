// What an x86 processor runs: the reading of CPUID's and XGETBV's words,
// case by case, and this processor's answer against what the operating
// system says of it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/instruction_sets.h"
#include "core/instruction_sets_x86.h"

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

// The bits as the processor manuals define them.
constexpr uint32_t OsXsave = 1u << 27, Avx = 1u << 28;  // CPUID leaf 1, ECX
constexpr uint32_t Avx2 = 1u << 5;                       // CPUID leaf 7, EBX
constexpr uint32_t Avx512F = 1u << 16, Avx512Dq = 1u << 17, Avx512Bw = 1u << 30, Avx512Vl = 1u << 31;
constexpr uint32_t Avx512All = Avx512F | Avx512Dq | Avx512Bw | Avx512Vl;
// XCR0: x87 (bit 0), SSE (1), AVX upper halves (2), opmask (5), ZMM upper
// halves (6), ZMM16-31 (7).
constexpr uint32_t YmmSaved = 0x7, ZmmSaved = 0xe7;

TEST(InstructionSets, ReadFromTheProcessorsWordsAndTheSavedStates) {
  struct Case {
    X86FeatureWords words;
    bool avxState, avx2, avx512;
    const char* what;
  };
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
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags to compare with";
  const InstructionSets found = DetectInstructionSets();
  EXPECT_EQ(found.architecture, Architecture::X86);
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

}  // namespace
}  // namespace orv
