// Files written at a command's end: in place only when complete.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/output_file.h"

namespace orv::cli {
namespace {

// Every test works in a fresh directory of its own, so Names() shows exactly what OutputFile has
// put there, temporary files included, whatever they are called.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/orvmark_output_XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. If it
    // fails, dir_ stays empty and TearDown finds nothing to delete.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // rmdir takes only an empty directory, so the files go first.
    for (const std::string& name : Names()) std::remove((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d)) {
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      }
      closedir(d);
    }
    return names;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string dir_;
};

TEST_F(OutputFileTest, TargetAppearsOnlyOnCommitAndReplacesAnOldOne) {
  const std::string target = dir_ + "/report.json";
  { std::ofstream(target) << "old"; }
  std::string error;
  auto file = OutputFile::Open(target, error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(Names().size(), 2u);        // the old target and the temporary file
  EXPECT_EQ(Read(target), "old");       // untouched while the run goes on
  ASSERT_TRUE(file->CommitText("{}\n", error)) << error;
  EXPECT_EQ(Read(target), "{}\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"report.json"});
}

TEST_F(OutputFileTest, AbandonedFileLeavesNothing) {
  std::string error;
  {
    auto file = OutputFile::Open(dir_ + "/chart.png", error);
    ASSERT_TRUE(file) << error;
    // Nothing commits this text. The inner scope destroys the file object before the directory is
    // listed, so the check below sees what its destructor left.
    std::fputs("partial", file->stream());
  }
  EXPECT_TRUE(Names().empty());
}

TEST_F(OutputFileTest, UnwritablePathIsRefusedAtOpen) {
  std::string error;
  // The directory "missing" is never created, so the failure must come from Open itself, with the
  // path named in the error.
  const std::string path = dir_ + "/missing/chart.png";
  EXPECT_FALSE(OutputFile::Open(path, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace orv::cli
