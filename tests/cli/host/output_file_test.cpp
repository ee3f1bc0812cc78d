// The file written whole: a pending file, unnamed or beside the target, put
// in its place on commit and gone without, the earlier file's mode and owner
// kept, a failed write or a closed directory leaving everything as it was;
// targets that cannot be written refused at once with their real cause;
// devices, FIFOs and the process's own descriptors written in place,
// symbolic links followed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/host/output_file.h"
#include "tests/support/file_flags.h"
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

// The pending file kept either way: unnamed (nothing in the directory while
// it is pending) or, as on a file system without unnamed files, named beside
// the target.
const Pending EveryKind[] = {Pending::Unnamed, Pending::Named};

std::string KindName(Pending kind) { return kind == Pending::Unnamed ? "unnamed" : "named"; }

TEST_F(OutputFiles, WrittenWholeOnCommitAndNothingLeftWithout) {
  const std::string target = (root_ / "result.json").string();
  for (const Pending kind : EveryKind) {
    SCOPED_TRACE(KindName(kind));
    {
      PendingFile file(target, kind);
      const std::vector<std::string> pending = Names();
      if (kind == Pending::Unnamed) {
        EXPECT_TRUE(pending.empty());
      } else {
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].rfind(".result.json.", 0), 0u) << pending[0];
      }
      EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_TRUE(Names().empty());
    {
      PendingFile file(target, kind);
      file.Commit("{\"valid\": true}\n");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"result.json"});
    EXPECT_EQ(test_text::ReadFile(target), "{\"valid\": true}\n");
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IRGRP, 0u) << "a result is for others to read too";
    fs::remove(target);
  }
}

// A file replaced keeps its mode and, where the user may give it, its owner
// and group (run as root: a file of nobody's stays nobody's); committed
// alone or together with another, from a file of either kind.
TEST_F(OutputFiles, ReplacedFileKeepsItsModeAndOwner) {
  const bool root = geteuid() == 0;
  const uid_t owner = root ? 65534 : geteuid();
  const gid_t group = root ? 65534 : getegid();
  const fs::path target = root_ / "shared.json";
  for (const Pending kind : EveryKind) {
    for (const bool together : {false, true}) {
      SCOPED_TRACE(KindName(kind) + (together ? ", together" : ", alone"));
      std::ofstream(target) << "earlier";
      ASSERT_EQ(chmod(target.c_str(), 0640), 0);
      ASSERT_EQ(chown(target.c_str(), owner, group), 0);
      PendingFile file(target.string(), kind);
      const std::string text = "replaced\n";
      if (together) {
        PendingFile other((root_ / "other.csv").string(), kind);
        const std::string otherText = "other\n";
        CommitTogether({{&file, &text}, {&other, &otherText}});
      } else {
        file.Commit(text);
      }
      EXPECT_EQ(test_text::ReadFile(target), text);
      struct stat info;
      ASSERT_EQ(stat(target.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
      EXPECT_EQ(info.st_uid, owner);
      EXPECT_EQ(info.st_gid, group);
      fs::remove(root_ / "other.csv");
    }
  }
  if (!root) GTEST_SKIP() << "not root: the owner could only be the user's own";
}

// A file name of the longest a file system takes (255 bytes) is written:
// the pending file's name, where it has one, is cut to fit.
TEST_F(OutputFiles, LongestFileNameIsWritten) {
  const fs::path target = root_ / (std::string(250, 'r') + ".json");
  ASSERT_EQ(target.filename().string().size(), 255u);
  for (const Pending kind : EveryKind) {
    SCOPED_TRACE(KindName(kind));
    std::ofstream(target) << "earlier";
    for (const bool together : {false, true}) {
      PendingFile file(target.string(), kind);
      const std::string text = together ? "together\n" : "alone\n";
      if (together) {
        CommitTogether({{&file, &text}});
      } else {
        file.Commit(text);
      }
      EXPECT_EQ(test_text::ReadFile(target), text);
      EXPECT_EQ(Names(), std::vector<std::string>{target.filename().string()});
    }
    fs::remove(target);
  }
}

// How a child process ended: its exit code, or -1 when a signal ended it.
int ExitCodeOfChild(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A write that fails after the space was taken (here the file size limit,
// set once the pending file is made, below the text) leaves the earlier
// file as it was and no pending file: the file is put in place only once
// written. In a child, SIGXFSZ ignored so that the write fails with EFBIG.
TEST_F(OutputFiles, WriteThatFailsLeavesTheEarlierFileAndNoPendingFile) {
  const fs::path target = root_ / "r.json";
  const std::string text(20000, 'x');
  for (const Pending kind : EveryKind) {
    for (const bool together : {false, true}) {
      SCOPED_TRACE(KindName(kind) + (together ? ", together" : ", alone"));
      std::ofstream(target) << "earlier";
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        try {
          PendingFile file(target.string(), kind);
          const rlimit limit{4096, 4096};
          if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
          if (together) {
            CommitTogether({{&file, &text}});
          } else {
            file.Commit(text);
          }
        } catch (const std::runtime_error& e) {
          _exit(std::string(e.what()) == "cannot write " + target.string() + ": File too large" ? 0 : 2);
        }
        _exit(1);  // written past the limit?
      }
      EXPECT_EQ(ExitCodeOfChild(child), 0) << "1: no failure told, 2: another message";
      const std::string left = test_text::ReadFile(target);
      EXPECT_TRUE(left == "earlier") << "replaced by " << left.size() << " bytes";
      EXPECT_EQ(Names(), std::vector<std::string>{"r.json"});
    }
  }
}

// A directory that takes no new name by the time the files are put in place
// (made immutable after they were made): every output is named in the one
// message, and no pending file is left.
TEST_F(OutputFiles, DirectoryClosedBeforeTheCommitNamesEveryOutputNotWritten) {
  const fs::path out = root_ / "out";
  fs::create_directory(out);
  PendingFile json((out / "r.json").string());
  PendingFile markdown((out / "r.md").string());
  PendingFile csv((out / "r.csv").string());
  if (!file_flags::SetImmutable(out, true)) GTEST_SKIP() << "cannot make a directory immutable here (needs root and ext4)";
  const std::string text = "text\n";
  std::string message;
  try {
    CommitTogether({{&json, &text}, {&markdown, &text}, {&csv, &text}});
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  file_flags::SetImmutable(out, false);
  EXPECT_EQ(message, "cannot write " + (out / "r.json").string() + ": Operation not permitted; " +
                         (out / "r.md").string() + " and " + (out / "r.csv").string() + " are not written either");
  EXPECT_TRUE(fs::is_empty(out));
}

// What is told is the real cause: a directory made in the target's place
// since its pending file was (alone and together), a file in a directory
// where no file can be made beside it.
TEST_F(OutputFiles, RealCauseIsTold) {
  const fs::path target = root_ / "r.json";
  for (const Pending kind : EveryKind) {
    for (const bool together : {false, true}) {
      SCOPED_TRACE(KindName(kind) + (together ? ", together" : ", alone"));
      std::string message;
      try {
        PendingFile file(target.string(), kind);
        fs::create_directory(target);
        const std::string text = "text\n";
        if (together) {
          CommitTogether({{&file, &text}});
        } else {
          file.Commit(text);
        }
      } catch (const std::runtime_error& e) {
        message = e.what();
      }
      EXPECT_EQ(message, "cannot write " + target.string() + ": Is a directory");
      EXPECT_EQ(Names(), std::vector<std::string>{"r.json"});
      EXPECT_TRUE(fs::is_empty(target));
      fs::remove(target);
    }
  }
  try {
    PendingFile file("/proc/self/comm");
    FAIL() << "a file was made in /proc/self";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("cannot write /proc/self/comm: cannot make a file beside it (", 0), 0u)
        << e.what();
  }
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
