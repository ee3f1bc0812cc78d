// orvmark on a 64-bit ARM processor, run as a program under qemu-user on the
// processor QEMU_CPU names: `orvmark info` (the processor's name from its
// MIDR, NEON and SVE with its vector length, the kernels, what `auto`
// picks), the refusal of kernels this processor cannot run (x86's, and SVE
// where it is missing), and one pass of each kernel it runs, valid with the
// exact count, as JSON on standard output; orvmark-render's counts of a
// scene by each kernel and its refusal of an x86 kernel.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_harness.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"

namespace orv {
namespace {

using nlohmann::json;
using OrvmarkRun = program_harness::Ended;

// The emulated processor, as QEMU_CPU names it.
struct Emulated {
  std::string cpu;
  bool sve;
  int sveBytes;
  std::string name;  // as orvmark names it from the MIDR qemu gives it
};

std::optional<Emulated> EmulatedProcessor() {
  const char* cpu = std::getenv("QEMU_CPU");
  if (!cpu) return std::nullopt;
  std::cmatch length;
  // qemu's "max" processor reports implementer 0 (none of the table's), part 0x051.
  if (std::regex_match(cpu, length, std::regex("max,sve-default-vector-length=([0-9]+)"))) {
    return Emulated{cpu, true, std::stoi(length[1].str()), "implementer 0x00 part 0x051"};
  }
  if (std::string(cpu) == "cortex-a72") return Emulated{cpu, false, 0, "Arm Cortex-A72"};
  return std::nullopt;
}

class OrvmarkOnArm : public testing::Test {
 protected:
  void SetUp() override {
    const std::optional<Emulated> emulated = EmulatedProcessor();
    if (!emulated) GTEST_SKIP() << "runs under qemu-user with QEMU_CPU cortex-a72 or max,sve-default-vector-length=N";
    here_ = *emulated;
  }

  OrvmarkRun Run(const std::string& arguments) {
    return program_harness::RunInShell(std::string(ORVMARK_COMMAND) + " " + arguments, directory_.Root());
  }

  // The kernels built in, as the refusal of an unknown name lists them
  // ("{auto,sve,neon,portable}"), "auto" left out.
  std::vector<std::string> BuiltIn() {
    const OrvmarkRun run = Run("--kernel none");
    std::smatch names;
    EXPECT_TRUE(std::regex_search(run.err, names, std::regex("not in \\{auto,([^}]*)\\}"))) << run.err;
    std::vector<std::string> kernels;
    std::istringstream list(names[1].str());
    for (std::string name; std::getline(list, name, ',');) kernels.push_back(name);
    return kernels;
  }

  static bool Has(const std::vector<std::string>& kernels, const std::string& name) {
    return std::find(kernels.begin(), kernels.end(), name) != kernels.end();
  }

  // The kernels of this processor that it runs, widest first: SVE where the
  // processor has it, NEON always, the portable kernel last.
  std::vector<std::string> RunsHere() const {
    std::vector<std::string> kernels;
    if (here_.sve) kernels.push_back("sve");
    kernels.push_back("neon");
    kernels.push_back("portable");
    return kernels;
  }

  Emulated here_;
  program_harness::TestDirectory directory_{"orvmark-arm-test-"};
};

TEST_F(OrvmarkOnArm, InfoNamesTheProcessorItsVectorsAndWhatAutoPicks) {
  const OrvmarkRun info = Run("info");
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.err, "");
  const std::string sets =
      here_.sve ? "64-bit ARM: NEON, SVE (" + std::to_string(here_.sveBytes * 8) + "-bit vectors)" : "64-bit ARM: NEON";
  const std::string sveLine = here_.sve ? "  sve       SVE      " + std::to_string(here_.sveBytes / 8) +
                                              " doubles a vector: runs here"
                                        : "  sve       SVE      scalable vectors: not on this processor";
  for (const std::string& line : {"\nProcessor:          " + here_.name + "\n", "\nInstruction sets:   " + sets + "\n",
                                  "\n" + sveLine, std::string("\n  neon      NEON     2 doubles a vector: runs here"),
                                  std::string("\n  portable  C++      1 double  a vector: runs here\n")}) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  }
  // No kernel of another architecture is listed.
  for (const char* x86 : {"avx512", "avx2", "six-lane", "pair", "x87"}) {
    EXPECT_EQ(info.out.find(x86), std::string::npos) << x86 << "\n" << info.out;
  }
  // `auto`: the widest kernel built in that this processor runs.
  const std::vector<std::string> builtIn = BuiltIn();
  std::string widest;
  for (const std::string& kernel : RunsHere()) {
    if (widest.empty() && Has(builtIn, kernel)) widest = kernel;
  }
  EXPECT_NE(info.out.find("\nauto picks:         " + widest + "\n"), std::string::npos) << widest << "\n" << info.out;
}

TEST_F(OrvmarkOnArm, RefusesKernelsThisProcessorCannotRun) {
  struct Case {
    std::string arguments;
    std::string message;
  };
  std::vector<Case> cases = {
      {"--kernel avx2", "orvmark: this processor cannot run the avx2 kernel (it is not an x86-64 processor)"},
      {"stress --kernel avx512", "orvmark: this processor cannot run the avx512 kernel (it is not an x86-64 processor)"},
      {"scaling --kernel pair", "orvmark: this processor cannot run the pair kernel (it is not an x86-64 processor)"},
      {"--kernel six-lane --json r.json",
       "orvmark: this processor cannot run the six-lane kernel (it is not an x86-64 processor)"},
  };
  if (!here_.sve) cases.push_back({"--kernel sve", "orvmark: this processor cannot run the sve kernel (SVE)"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const OrvmarkRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(directory_.PathsUnderWork().empty());
  }
}

TEST_F(OrvmarkOnArm, OnePassOfEachKernelItRunsIsValidWithTheExactCount) {
  // The kernels of a processor with SVE that a NEON-only one runs as well are
  // run there; here only what it adds.
  const std::vector<std::string> builtIn = BuiltIn();
  std::vector<std::string> kernels;
  for (const std::string& kernel : RunsHere()) {
    if (Has(builtIn, kernel) && (!here_.sve || kernel == "sve")) kernels.push_back(kernel);
  }
  if (kernels.empty()) GTEST_SKIP() << "no kernel of this processor's own is built in";
  for (const std::string& kernel : kernels) {
    SCOPED_TRACE(kernel);
    // One figure on every processor, no warm-up: the pass counted, and no
    // one-core run, which takes minutes under the emulator.
    cpu_set_t mask;
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    const std::string threads = std::to_string(CPU_COUNT(&mask));
    const OrvmarkRun run =
        Run("--kernel " + kernel + " --passes 1 --runs 1 --threads " + threads + " --warmup 0 --json -");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Result: valid"), std::string::npos) << "the report goes to standard error";
    const json result = json::parse(run.out);  // nothing but the JSON
    EXPECT_EQ(result["kernel"], kernel);
    // What it computed with, SVE with the emulated processor's vector length,
    // in the machine record and the header.
    const std::string set =
        kernel == "sve" ? "SVE, " + std::to_string(here_.sveBytes * 8) + "-bit" : kernel == "neon" ? "NEON" : "C++";
    EXPECT_EQ(result["machine"]["instruction_set"], set);
    EXPECT_NE(run.err.find("\nKernel:             " + kernel + " (" + set + ")\n"), std::string::npos) << run.err;
    EXPECT_EQ(result["passes"], 1);
    EXPECT_EQ(result["iterations"], scene_sums::ProductRulePassTotal);
    EXPECT_EQ(result["expected_iterations"], scene_sums::ProductRulePassTotal);
    EXPECT_EQ(result["valid"], true);
    ASSERT_EQ(result["runs"].size(), 1u);
    EXPECT_EQ(result["runs"][0]["valid"], true);
  }
}

TEST_F(OrvmarkOnArm, RenderToolWritesTheCountsOfASceneAndRefusesX86Kernels) {
  // Scene 6, the cheapest, by each kernel of this processor's built in, as
  // raw counts (600 x 600 little-endian 32-bit words, row-major).
  const std::vector<uint32_t>& expected = reference::SceneCounts(6, reference::RealParts::ProductRule);
  const std::vector<std::string> builtIn = BuiltIn();
  for (const std::string& kernel : RunsHere()) {
    if (!Has(builtIn, kernel)) continue;
    SCOPED_TRACE(kernel);
    const OrvmarkRun run = program_harness::RunInShell(
        std::string(ORVMARK_RENDER_COMMAND) + " --scene 6 --kernel " + kernel + " --counts counts.bin",
        directory_.Root());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(directory_.Work("counts.bin"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), expected.size() * 4);
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      uint32_t count = 0;
      for (int b = 3; b >= 0; --b) count = count << 8 | static_cast<uint8_t>(bytes[4 * i + b]);
      if (count != expected[i] && ++wrong <= 5) ADD_FAILURE() << "pixel " << i << ": " << count << ", reference " << expected[i];
    }
    EXPECT_EQ(wrong, 0);
  }
  const OrvmarkRun refused =
      program_harness::RunInShell(std::string(ORVMARK_RENDER_COMMAND) + " --scene 6 --kernel avx2", directory_.Root());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("this processor cannot run the avx2 kernel (it is not an x86-64 processor)"),
            std::string::npos)
      << refused.err;
}

}  // namespace
}  // namespace orv
