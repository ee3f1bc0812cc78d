// orvmark.exe and orvmark-render.exe of the 64-bit Windows build, run as
// programs (under Wine on the build machine): every kernel this processor
// runs counts a pass exactly, each wide kernel's counts of every pixel of
// every scene are the reference's, and `info` tells the machine.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/instruction_sets.h"
#include "tests/support/reference.h"
#include "tests/support/result_format_check.h"
#include "tests/support/scene_sums.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A path of the build machine as the program under test is given it: the
// build tree's paths are Unix ones, which Wine shows as drive Z:.
std::wstring WindowsPathOf(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  if (!wide.empty() && wide.front() == L'/') wide = L"Z:" + wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Finished {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

// Runs `program arguments` in directory, its standard output and error into
// files there, and waits for it (two minutes at most, then ends it).
Finished RunIn(const fs::path& directory, const std::string& program, const std::string& arguments) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const fs::path outPath = directory / "stdout";
  const fs::path errPath = directory / "stderr";
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  Finished finished;
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot make the output files in " << directory;
    return finished;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  const std::wstring programPath = WindowsPathOf(program);
  std::wstring line = L"\"" + programPath + L"\" " + std::wstring(arguments.begin(), arguments.end());
  PROCESS_INFORMATION process{};
  const fs::path work = directory;
  if (!CreateProcessW(programPath.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, work.c_str(),
                      &startup, &process)) {
    ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
  } else {
    if (WaitForSingleObject(process.hProcess, 120 * 1000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << program << " " << arguments << " did not end in two minutes";
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &finished.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(out);
  CloseHandle(err);
  finished.out = ReadWhole(outPath);
  finished.err = ReadWhole(errPath);
  return finished;
}

// A directory of the test's own, removed with everything in it at the end.
class WindowsPrograms : public testing::Test {
 protected:
  void SetUp() override {
    InitInstructionSets();
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test->name();  // "Case/1" of a parameterized case
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    directory_ = fs::temp_directory_path() / ("orvmark-" + name + "-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  Finished Orvmark(const std::string& arguments) { return RunIn(directory_, ORVMARK, arguments); }

  fs::path directory_;
};

struct KernelCase {
  const char* kernel;
  uint64_t passTotal;  // by the rule of its real parts
};

void PrintTo(const KernelCase& c, std::ostream* out) { *out << c.kernel << ", " << c.passTotal << " a pass"; }

bool Runs(const std::string& kernel) {
  if (kernel == "avx512") return ProcessorInstructionSets.avx512;
  if (kernel == "avx2") return ProcessorInstructionSets.avx2;
  return true;  // six-lane (SSE2), pair (x87) and portable: every x86-64 processor
}

class EveryKernel : public WindowsPrograms, public testing::WithParamInterface<KernelCase> {};

TEST_P(EveryKernel, OnePassOnEveryProcessorCountsEveryIteration) {
  const KernelCase& c = GetParam();
  if (!Runs(c.kernel)) GTEST_SKIP() << "this processor does not run " << c.kernel;
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const Finished run = Orvmark(std::string("--kernel ") + c.kernel + " --passes 1 --runs 1 --threads " +
                               std::to_string(processors) + " --warmup 0 --json -");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const json result = json::parse(run.out);
  EXPECT_EQ(result["kernel"], c.kernel);
  EXPECT_EQ(result["threads"], processors);
  EXPECT_EQ(result["valid"], true);
  EXPECT_EQ(result["iterations"], c.passTotal);
  EXPECT_EQ(result["expected_iterations"], c.passTotal);
  ASSERT_EQ(result["runs"].size(), 1u);
  EXPECT_EQ(result["runs"][0]["iterations"], c.passTotal);
  EXPECT_EQ(result["runs"][0]["valid"], true);
  EXPECT_TRUE(result["runs"][0]["mismatches"].empty());
  // Every key of the result as the format defines it, Linux's and Windows'.
  result_format::FormatCheck check(result_format::ReadTables(ReadWhole(WindowsPathOf(RESULT_FORMAT))));
  EXPECT_EQ(result_format::Joined(check.Problems(result, "run")), "");
}

// The wide kernels and the portable one form every real part by the product
// rule; the six-lane kernel its first six columns by additions.
INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel,
                         testing::Values(KernelCase{"avx512", scene_sums::ProductRulePassTotal},
                                         KernelCase{"avx2", scene_sums::ProductRulePassTotal},
                                         KernelCase{"six-lane", scene_sums::FirstSixByAdditionsPassTotal},
                                         KernelCase{"pair", scene_sums::ProductRulePassTotal},
                                         KernelCase{"portable", scene_sums::ProductRulePassTotal}),
                         [](const testing::TestParamInfo<KernelCase>& param) {
                           std::string name = param.param.kernel;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

#ifdef ORVMARK_RENDER
class WideKernelPixels : public WindowsPrograms, public testing::WithParamInterface<const char*> {};

// Little-endian 32-bit words, row-major, as orvmark-render writes them.
std::vector<uint32_t> CountsOf(const std::string& bytes) {
  std::vector<uint32_t> counts(bytes.size() / 4);
  for (size_t i = 0; i < counts.size(); ++i) {
    uint32_t word = 0;
    for (int b = 3; b >= 0; --b) word = word << 8 | static_cast<uint8_t>(bytes[4 * i + static_cast<size_t>(b)]);
    counts[i] = word;
  }
  return counts;
}

TEST_P(WideKernelPixels, EveryPixelOfEverySceneIsTheReferenceCount) {
  const std::string kernel = GetParam();
  if (!Runs(kernel)) GTEST_SKIP() << "this processor does not run " << kernel;
  for (int scene = 0; scene < 8; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const Finished render = RunIn(directory_, ORVMARK_RENDER,
                                  "--scene " + std::to_string(scene) + " --kernel " + kernel + " --counts counts.bin");
    ASSERT_EQ(render.exitCode, 0u) << render.err;
    const std::vector<uint32_t> counts = CountsOf(ReadWhole(directory_ / "counts.bin"));
    const std::vector<uint32_t>& expected = reference::SceneCounts(scene, reference::RealParts::ProductRule);
    ASSERT_EQ(counts.size(), expected.size());
    size_t wrong = 0;
    size_t first = counts.size();
    for (size_t i = 0; i < counts.size(); ++i) {
      if (counts[i] == expected[i]) continue;
      if (wrong++ == 0) first = i;
    }
    EXPECT_EQ(wrong, 0u) << "first at row " << first / 600 << ", column " << first % 600 << ": "
                         << (first < counts.size() ? counts[first] : 0) << " for "
                         << (first < counts.size() ? expected[first] : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, WideKernelPixels, testing::Values("avx2", "avx512"));
#endif

TEST_F(WindowsPrograms, InfoTellsTheMachineAndTheKernelsThatRunHere) {
  const Finished info = Orvmark("info");
  ASSERT_EQ(info.exitCode, 0u) << info.err;
  EXPECT_EQ(info.err, "");
  EXPECT_NE(info.out.find("System:             Windows "), std::string::npos) << info.out;
  const std::string processors = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_NE(info.out.find("Logical processors: " + processors + " in the affinity mask"), std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find(std::string("  avx2      AVX2     4 doubles a vector: ") +
                          (ProcessorInstructionSets.avx2 ? "runs here" : "not on this processor")),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("  pair      x87      1 double  a vector: runs here"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace orv
