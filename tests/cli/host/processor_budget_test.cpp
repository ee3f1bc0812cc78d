// The processors a run may use: the CPU quota of a control group, read from
// the cgroup files of either version, and of a Windows job object's CPU rate
// control, and the default worker count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "cli/host/processor_budget.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

// The tests build small trees of cgroup files in a temporary directory and hand ReadCpuQuota two
// paths: the tree in place of the cgroup mount point, and a file in place of /proc/self/cgroup.
// Tables of cases run through one loop each and compare the quota's Processors() with the expected
// count, 0 standing for no quota. All cases of a table share root_, so the loops empty it before
// writing the next case's files. The job object and default thread tests touch no files and pass
// their numbers straight in.
class CgroupFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device entropy;
    root_ = fs::temp_directory_path() / ("orvmark-cgroup-" + std::to_string(entropy()));
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  // A stream makes no directories, so the group's directories are made first; relative may
  // therefore name a file several groups deep.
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
    // 0 is free to mean no quota because a real quota rounds up to at least one: 50000 of 100000
    // gives 1.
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
    // A cpu.max left from an earlier case would be read ahead of the v1 files of a later one, so
    // each case starts from an empty tree.
    fs::remove_all(root_);
    fs::create_directories(root_);
    Write(c.file, c.text);
    if (c.file2 != nullptr) Write(c.file2, c.text2);
    // The second path is never written, so with no group known for the process only the quota at
    // the mount point itself can be found.
    const std::optional<CpuQuota> quota = ReadCpuQuota({root_, root_ / "self-missing"});
    EXPECT_EQ(quota ? quota->Processors() : 0, c.processors) << c.why;
  }
}

TEST_F(CgroupFiles, NoFilesNoQuotaAndVersionTwoFirst) {
  const fs::path noSelf = root_ / "self-missing";
  EXPECT_FALSE(ReadCpuQuota({root_, noSelf}));
  EXPECT_FALSE(ReadCpuQuota({root_ / "missing", noSelf}));
  // The two versions disagree, 800000/100000 = 8 under v1 and 300000/100000 = 3 under v2, so the
  // count and the file below tell which was read.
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
    // Lines of id:controllers:path; version 2 has the id 0 and no controllers, hence the two
    // colons together.
    std::string self;  // the process's /proc/self/cgroup
    int processors;    // 0: no quota
    const char* why;
  };
  // In the v1 case with other controllers the process names them cpuacct,cpu while the directory
  // is cpu,cpuacct, so the order must not matter; 250000/100000 = 2.5 then rounds up to 3.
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
    // Kept inside root_, so it has to be written after the tree is emptied.
    Write("self", c.self);
    const std::optional<CpuQuota> quota = ReadCpuQuota({root_, root_ / "self"});
    EXPECT_EQ(quota ? quota->Processors() : 0, c.processors) << c.why;
  }
}

TEST(JobObjectQuota, CpuRateInHundredthsOfAPercentOfTheMachineRoundedUp) {
  // Windows' flags: enable 0x1, weight-based 0x2, hard cap 0x4, minimum and
  // maximum rate 0x10 (MaxRate the high word).
  struct Case {
    uint32_t flags;
    // Its meaning hangs on the flags: under a hard cap the whole value is the rate, under 0x10 the
    // high word is, so (2500 << 16) | 1000 counts as 2500, and 16 * 2500 / 10000 = 4.
    uint32_t rate;
    int machine;
    int processors;  // 0: no quota
    const char* why;
  };
  // 128 * 625 / 10000 is 8 with nothing over, so rounding up must not make it 9.
  const Case cases[] = {
      {0x5, 5000, 16, 8, "a hard cap of half of 16"},
      {0x5, 5000, 15, 8, "half of 15 is 7.5: eight at a time"},
      {0x5, 10000, 128, 128, "the whole machine of two groups"},
      {0x5, 1, 16, 1, "the least rate is one processor"},
      {0x5, 625, 128, 8, "6.25% of 128 processors, exactly 8"},
      {0x11, (uint32_t{2500} << 16) | 1000, 16, 4, "a maximum rate of 25%, the minimum aside"},
      {0x4, 5000, 16, 0, "a hard cap not enabled"},
      {0x1, 5000, 16, 0, "enabled, but neither a cap nor a maximum"},
      {0x3, 5, 16, 0, "a weight is no cap"},
      {0x5, 0, 16, 0, "a rate of 0"},
  };
  for (const Case& c : cases) {
    const std::optional<CpuQuota> quota = JobObjectQuota(c.flags, c.rate, c.machine);
    EXPECT_EQ(quota ? quota->Processors() : 0, c.processors) << c.why;
    if (quota) {
      EXPECT_EQ(quota->file, "job object") << c.why;
    }
  }
}

TEST(DefaultThreads, AffinityCountCappedByTheQuota) {
  // Quota, period and source file, the last left empty as only the count matters here:
  // 200000/100000 = 2.
  const CpuQuota two{200000, 100000, {}};
  const CpuQuota eight{800000, 100000, {}};
  EXPECT_EQ(DefaultThreads(15, std::nullopt), 15);
  EXPECT_EQ(DefaultThreads(15, two), 2);
  EXPECT_EQ(DefaultThreads(4, eight), 4);  // never above the affinity mask
  // Even an affinity count of 0 leaves one worker.
  EXPECT_EQ(DefaultThreads(0, std::nullopt), 1);
}

}  // namespace
}  // namespace orv::cli
