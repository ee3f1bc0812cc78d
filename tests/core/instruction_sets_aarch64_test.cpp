// What a 64-bit ARM processor runs: the process's answer against the
// processor it runs on. Under qemu-user that is the one QEMU_CPU names
// ("cortex-a72": NEON alone; "max,sve-default-vector-length=N": SVE with
// vectors of N bytes); on a real processor, what Linux lists of it
// (/proc/cpuinfo's Features, /proc/sys/abi/sve_default_vector_length).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "core/instruction_sets.h"

namespace orv {
namespace {

struct Expected {
  bool sve;
  int sveVectorBytes;
};

std::string FileText(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The emulated processor named by QEMU_CPU, or the real one.
Expected ExpectedHere() {
  if (const char* cpu = std::getenv("QEMU_CPU")) {
    std::cmatch length;
    if (std::regex_search(cpu, length, std::regex("sve-default-vector-length=([0-9]+)"))) {
      return {true, std::stoi(length[1].str())};
    }
    if (std::string(cpu).rfind("cortex-a", 0) == 0) return {false, 0};
    ADD_FAILURE() << "QEMU_CPU=" << cpu << " says nothing this test reads";
    return {false, 0};
  }
  const bool sve = std::regex_search(FileText("/proc/cpuinfo"), std::regex("\nFeatures\\s*:.* sve( |\n)"));
  const std::string length = FileText("/proc/sys/abi/sve_default_vector_length");
  return {sve, sve && !length.empty() ? std::stoi(length) : 0};
}

TEST(InstructionSets, AreThoseOfTheProcessorThisRunsOn) {
  const Expected expected = ExpectedHere();
  const InstructionSets found = DetectInstructionSets();
  EXPECT_EQ(found.architecture, Architecture::Aarch64);
  EXPECT_TRUE(found.neon);
  EXPECT_EQ(found.sve, expected.sve);
  EXPECT_EQ(found.sveVectorBytes, expected.sveVectorBytes);
  // Nothing of another architecture.
  EXPECT_FALSE(found.avxState || found.avx2 || found.avx512);

  InitInstructionSets();
  EXPECT_EQ(ProcessorInstructionSets.sve, found.sve);
  EXPECT_EQ(ProcessorInstructionSets.sveVectorBytes, found.sveVectorBytes);
}

}  // namespace
}  // namespace orv
