// What an x86 processor runs: the processor's answer against what the
// operating system says of it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/instruction_sets.h"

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
