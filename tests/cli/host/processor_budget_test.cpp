// orvmark's pure parts: the check of a run's sums against the figures every
// correct run counts, the CPU quota of a control group, the default worker
// count, the spread of the runs' speeds and the file written whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "cli/engine/result.h"
#include "cli/engine/validation.h"
#include "cli/host/output_file.h"
#include "cli/host/processor_budget.h"
#include "cli/report/statistics.h"
#include "tests/scene_sums.h"
#include "tests/text_files.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

constexpr const uint32_t (&ProductSums)[SceneCount] = scene_sums::ProductRule;
constexpr const uint32_t (&SixLaneSums)[SceneCount] = scene_sums::FirstSixByAdditions;

RunSums SumsOf(const uint32_t (&scenes)[SceneCount], int passes) {
  RunSums sums(passes);
  for (int p = 0; p < passes; ++p) {
    for (int s = 0; s < SceneCount; ++s) sums.At(p, s) = scenes[s];
  }
  return sums;
}

TEST(CheckRun, CorrectRunsOfEitherRuleHaveNoMismatch) {
  EXPECT_TRUE(CheckRun(KernelId::Pair, SumsOf(ProductSums, 10)).empty());
  EXPECT_TRUE(CheckRun(KernelId::SixLane, SumsOf(SixLaneSums, 10)).empty());
  EXPECT_EQ(SumsOf(ProductSums, 10).Iterations(), 9989240250u);
  EXPECT_EQ(SumsOf(SixLaneSums, 10).Iterations(), 9989239400u);
}

TEST(CheckRun, NamesPassSceneExpectedAndGot) {
  RunSums sums = SumsOf(SixLaneSums, 10);
  sums.At(6, 4) += 1;  // the seventh pass, scene 4
  const std::vector<Mismatch> found = CheckRun(KernelId::SixLane, sums);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].pass, 7);
  EXPECT_EQ(found[0].scene, Mismatch::AllScenes);
  EXPECT_EQ(found[0].expected, scene_sums::FirstSixByAdditionsPassTotal);
  EXPECT_EQ(found[0].got, scene_sums::FirstSixByAdditionsPassTotal + 1);
  EXPECT_EQ(found[1].pass, 7);
  EXPECT_EQ(found[1].scene, 4);
  EXPECT_EQ(found[1].expected, SixLaneSums[4]);
  EXPECT_EQ(found[1].got, SixLaneSums[4] + 1);
}

TEST(CheckRun, TheOtherRulesSumsDifferInScenesOneAndTwo) {
  // Product-rule counts held against the six-lane kernel's rule, and back.
  for (const auto& [kernel, sums] : {std::pair{KernelId::SixLane, SumsOf(ProductSums, 1)},
                                     std::pair{KernelId::Pair, SumsOf(SixLaneSums, 1)}}) {
    const std::vector<Mismatch> found = CheckRun(kernel, sums);
    ASSERT_EQ(found.size(), 3u) << FactsOf(kernel).name;
    EXPECT_EQ(found[0].scene, Mismatch::AllScenes);
    EXPECT_EQ(found[1].scene, 2);
    EXPECT_EQ(found[2].scene, 1);
  }
}

TEST(CheckRun, SwappedScenesKeepThePassTotalButNotTheScenes) {
  RunSums sums = SumsOf(ProductSums, 2);
  std::swap(sums.At(1, 3), sums.At(1, 5));
  const std::vector<Mismatch> found = CheckRun(KernelId::Pair, sums);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].pass, 2);
  EXPECT_EQ(found[0].scene, 5);
  EXPECT_EQ(found[1].scene, 3);
}

class CgroupFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device entropy;
    root_ = fs::temp_directory_path() / ("orvmark-cgroup-" + std::to_string(entropy()));
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  fs::path root_;
};

TEST_F(CgroupFiles, QuotaInProcessorsRoundedUp) {
  struct Case {
    const char* file;
    const char* text;
    const char* file2;  // the v1 period, if any
    const char* text2;
    int processors;  // 0: no quota
    const char* why;
  };
  const Case cases[] = {
      {"cpu.max", "max 100000\n", nullptr, nullptr, 0, "v2, no limit"},
      {"cpu.max", "200000 100000\n", nullptr, nullptr, 2, "v2, two processors"},
      {"cpu.max", "150000 100000\n", nullptr, nullptr, 2, "v2, one and a half rounds up"},
      {"cpu.max", "50000 100000\n", nullptr, nullptr, 1, "v2, half a processor is one"},
      {"cpu.max", "1600000 100000", nullptr, nullptr, 16, "v2, no line end"},
      {"cpu.max", "lots 100000\n", nullptr, nullptr, 0, "v2, not a number"},
      {"cpu.max", "200000\n", nullptr, nullptr, 0, "v2, no period"},
      {"cpu.max", "200000 0\n", nullptr, nullptr, 0, "v2, zero period"},
      {"cpu/cpu.cfs_quota_us", "-1\n", "cpu/cpu.cfs_period_us", "100000\n", 0, "v1, no limit"},
      {"cpu/cpu.cfs_quota_us", "300000\n", "cpu/cpu.cfs_period_us", "100000\n", 3, "v1, three"},
      {"cpu/cpu.cfs_quota_us", "300001\n", "cpu/cpu.cfs_period_us", "100000\n", 4, "v1, a little over three"},
      {"cpu,cpuacct/cpu.cfs_quota_us", "100000\n", "cpu,cpuacct/cpu.cfs_period_us", "50000\n", 2,
       "v1 under cpu,cpuacct"},
      {"cpu/cpu.cfs_quota_us", "300000\n", nullptr, nullptr, 0, "v1, no period file"},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    Write(c.file, c.text);
    if (c.file2 != nullptr) Write(c.file2, c.text2);
    const std::optional<CpuQuota> quota = ReadCpuQuota({root_, root_ / "self-missing"});
    EXPECT_EQ(quota ? quota->Processors() : 0, c.processors) << c.why;
  }
}

TEST_F(CgroupFiles, NoFilesNoQuotaAndVersionTwoFirst) {
  const fs::path noSelf = root_ / "self-missing";
  EXPECT_FALSE(ReadCpuQuota({root_, noSelf}));
  EXPECT_FALSE(ReadCpuQuota({root_ / "missing", noSelf}));
  Write("cpu/cpu.cfs_quota_us", "800000\n");
  Write("cpu/cpu.cfs_period_us", "100000\n");
  Write("cpu.max", "300000 100000\n");
  const std::optional<CpuQuota> quota = ReadCpuQuota({root_, noSelf});
  ASSERT_TRUE(quota);
  EXPECT_EQ(quota->Processors(), 3);
  EXPECT_EQ(quota->file, root_ / "cpu.max");
}

TEST_F(CgroupFiles, TheProcesssGroupAndTheGroupsAboveItTightestWins) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::string self;  // the process's /proc/self/cgroup
    int processors;    // 0: no quota
    const char* why;
  };
  const Case cases[] = {
      {{{"user.slice/app.scope/cpu.max", "400000 100000\n"}}, "0::/user.slice/app.scope\n", 4, "v2, own group"},
      {{{"user.slice/app.scope/cpu.max", "max 100000\n"}, {"user.slice/cpu.max", "200000 100000\n"}},
       "0::/user.slice/app.scope\n", 2, "v2, the parent's is tighter"},
      {{{"a/b/cpu.max", "200000 100000\n"}, {"a/cpu.max", "600000 100000\n"}}, "0::/a/b\n", 2,
       "v2, own is tighter"},
      {{{"cpu.max", "300000 100000\n"}}, "0::/docker/1234\n", 3,
       "v2 in a container: the own path is not there, the mount point is"},
      {{{"other/cpu.max", "100000 100000\n"}}, "0::/a\n", 0, "v2, another group's quota is not ours"},
      {{{"cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n"}, {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       "4:memory:/job\n3:cpuacct,cpu:/job\n", 3, "v1, the cpu line among others"},
      {{{"cpu/job/cpu.cfs_quota_us", "-1\n"},
        {"cpu/job/cpu.cfs_period_us", "100000\n"},
        {"cpu/cpu.cfs_quota_us", "100000\n"},
        {"cpu/cpu.cfs_period_us", "100000\n"}},
       "2:cpu:/job\n", 1, "v1, the mount's quota over an unlimited group"},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (const auto& [file, text] : c.files) Write(file, text);
    Write("self", c.self);
    const std::optional<CpuQuota> quota = ReadCpuQuota({root_, root_ / "self"});
    EXPECT_EQ(quota ? quota->Processors() : 0, c.processors) << c.why;
  }
}

TEST(DefaultThreads, AffinityCountCappedByTheQuota) {
  const CpuQuota two{200000, 100000, {}};
  const CpuQuota eight{800000, 100000, {}};
  EXPECT_EQ(DefaultThreads(15, std::nullopt), 15);
  EXPECT_EQ(DefaultThreads(15, two), 2);
  EXPECT_EQ(DefaultThreads(4, eight), 4);  // never above the affinity mask
  EXPECT_EQ(DefaultThreads(0, std::nullopt), 1);
}

TEST(SpreadOf, MedianRangeAndVariation) {
  const double odd[] = {30.0, 10.0, 20.0};
  const Spread a = SpreadOf(odd);
  EXPECT_DOUBLE_EQ(a.median, 20.0);
  EXPECT_DOUBLE_EQ(a.min, 10.0);
  EXPECT_DOUBLE_EQ(a.max, 30.0);
  EXPECT_DOUBLE_EQ(a.rangePercent, 100.0);
  EXPECT_DOUBLE_EQ(a.variationPercent, 50.0);  // sample deviation 10 over mean 20

  const double even[] = {4.0, 1.0, 3.0, 2.0};
  EXPECT_DOUBLE_EQ(SpreadOf(even).median, 2.5);

  const double one[] = {7.0};
  const Spread single = SpreadOf(one);
  EXPECT_DOUBLE_EQ(single.median, 7.0);
  EXPECT_DOUBLE_EQ(single.rangePercent, 0.0);
  EXPECT_DOUBLE_EQ(single.variationPercent, 0.0);
}

TEST(RunRecord, SpeedIsIterationsOverNanosecondsTimesAThousand) {
  const RunRecord run = TimedRecord(1, std::chrono::nanoseconds(500000000), 9989239400u);  // half a second
  EXPECT_DOUBLE_EQ(run.speed, 19978.4788);
  EXPECT_DOUBLE_EQ(run.Seconds(), 0.5);
}

class OutputFiles : public CgroupFiles {
 protected:
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(OutputFiles, WrittenWholeOnCommitAndNothingLeftWithout) {
  const std::string target = (root_ / "result.json").string();
  {
    PendingFile file(target);
    EXPECT_EQ(Names().size(), 1u);  // the temporary, beside the target
    EXPECT_FALSE(fs::exists(target));
  }
  EXPECT_TRUE(Names().empty());
  {
    PendingFile file(target);
    file.Commit("{\"valid\": true}\n");
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"result.json"});
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"valid\": true}\n");
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IRGRP, 0u) << "a result is for others to read too";
}

TEST_F(OutputFiles, UnwritableTargetsRefusedAtOnce) {
  try {
    PendingFile file((root_ / "missing" / "result.json").string());
    FAIL() << "a file in a missing directory was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot write " + (root_ / "missing" / "result.json").string() + ": No such file or directory");
  }
  EXPECT_THROW(PendingFile file(root_.string()), std::runtime_error);  // a directory
  EXPECT_TRUE(Names().empty());
}

// What a reader of a FIFO opened without waiting gets within ten seconds:
// the bytes written to it until `size` have come.
std::string ReadFifo(int reader, size_t size) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.size() < size && std::chrono::steady_clock::now() < end) {
    char buffer[4096];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<size_t>(n));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return got;
}

// A target that is not a regular file is written itself, never replaced: a
// character device (the null device, made in the test's own directory) and
// a FIFO. A symbolic link is followed: the file it leads to is replaced
// whole, or made where it leads nowhere yet, and the link stays a link.
TEST_F(OutputFiles, DevicesAndFifosWrittenInPlaceLinksFollowed) {
  const fs::path device = root_ / "null";
  const bool mknodAllowed = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (mknodAllowed) {
    PendingFile(device.string()).Commit("to the null device\n");
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_EQ(Names(), std::vector<std::string>{"null"});
    fs::create_symlink("null", root_ / "null.link");
    PendingFile((root_ / "null.link").string()).Commit("through a link\n");
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_TRUE(fs::is_symlink(root_ / "null.link"));
    fs::remove(root_ / "null.link");
    fs::remove(device);
  }

  const fs::path fifo = root_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string text = "{\"valid\": true}\n";
  PendingFile(fifo.string()).Commit(text);
  EXPECT_EQ(ReadFifo(reader, text.size()), text);
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});
  fs::remove(fifo);

  fs::create_directory(root_ / "results");
  std::ofstream(root_ / "results" / "real.json") << "earlier";
  fs::create_symlink("results/real.json", root_ / "link.json");
  fs::create_symlink("link.json", root_ / "link-to-link.json");
  PendingFile((root_ / "link-to-link.json").string()).Commit("replaced\n");
  EXPECT_EQ(test_text::ReadFile(root_ / "results" / "real.json"), "replaced\n");
  EXPECT_TRUE(fs::is_symlink(root_ / "link.json"));
  EXPECT_TRUE(fs::is_symlink(root_ / "link-to-link.json"));
  EXPECT_EQ(fs::read_symlink(root_ / "link.json"), "results/real.json");
  fs::create_symlink("results/new.json", root_ / "dangling.json");
  PendingFile((root_ / "dangling.json").string()).Commit("made\n");
  EXPECT_EQ(test_text::ReadFile(root_ / "results" / "new.json"), "made\n");
  EXPECT_TRUE(fs::is_symlink(root_ / "dangling.json"));
  std::vector<std::string> inResults;
  for (const auto& entry : fs::directory_iterator(root_ / "results")) inResults.push_back(entry.path().filename());
  std::sort(inResults.begin(), inResults.end());
  EXPECT_EQ(inResults, (std::vector<std::string>{"new.json", "real.json"})) << "no temporary left";
  if (!mknodAllowed) GTEST_SKIP() << "mknod is not permitted here: the device case was left out";
}

}  // namespace
}  // namespace orv::cli
