// The file written whole: a temporary beside the target, put in its place on
// commit and removed without; targets that cannot be written refused at
// once; devices and FIFOs written in place, symbolic links followed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/host/output_file.h"
#include "tests/support/program_harness.h"
#include "tests/support/text_files.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

// Each case in an empty directory of its own.
class OutputFiles : public testing::Test {
 protected:
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().string());
    return names;
  }
  program_harness::TestDirectory directory_{"orvmark-output-file-"};
  const fs::path root_ = directory_.Work();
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
  EXPECT_EQ(test_text::ReadFifo(reader, text.size(), std::chrono::seconds(10)), text);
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

// A name of one of this process's descriptors is written through it, where
// it stands: a file opened to append keeps what it had and gets the text at
// its end (the same file, never replaced), one opened to write gets it at its
// position, a pipe gets it (a pipe's /proc link leads to no file); one open
// only to read, or not open, is refused.
TEST_F(OutputFiles, DescriptorNamesAreWrittenThroughTheDescriptor) {
  const fs::path log = root_ / "log.txt";
  std::ofstream(log) << "precious\n";
  struct stat before;
  ASSERT_EQ(stat(log.c_str(), &before), 0);
  const int appending = open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(appending, 0);
  const std::string number = std::to_string(appending);
  for (const std::string& name : {"/proc/self/fd/" + number, "/dev/fd/" + number}) {
    PendingFile(name).Commit(name + "\n");
  }
  close(appending);
  EXPECT_EQ(test_text::ReadFile(log), "precious\n/proc/self/fd/" + number + "\n/dev/fd/" + number + "\n");
  struct stat after;
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
  EXPECT_EQ(Names(), std::vector<std::string>{"log.txt"});

  // Opened to write, moved on by four bytes: written from there.
  const int writing = open(log.c_str(), O_WRONLY);
  ASSERT_EQ(lseek(writing, 4, SEEK_SET), 4);
  PendingFile("/dev/fd/" + std::to_string(writing)).Commit("IOUS");
  close(writing);
  EXPECT_EQ(test_text::ReadFile(log).substr(0, 9), "precIOUS\n");

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  PendingFile("/proc/self/fd/" + std::to_string(ends[1])).Commit("through the pipe\n");
  close(ends[1]);
  char got[64] = {};
  EXPECT_EQ(read(ends[0], got, sizeof got - 1), 17);
  EXPECT_EQ(std::string(got), "through the pipe\n");
  // The read end: open, but not to write.
  try {
    PendingFile file("/dev/fd/" + std::to_string(ends[0]));
    FAIL() << "a descriptor open only to read was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write /dev/fd/" + std::to_string(ends[0]) + ": Bad file descriptor");
  }
  close(ends[0]);
  EXPECT_EQ(Names(), std::vector<std::string>{"log.txt"});
}

}  // namespace
}  // namespace orv::cli
