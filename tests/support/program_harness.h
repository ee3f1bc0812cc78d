// How the tests run a program (orvmark, orvmark-mpi's launcher,
// orvmark-render): in a temporary directory of the test's own (the program in
// its empty work/ directory, its standard output in a file beside it, its
// standard error read through a pipe or a terminal), started one way, waited
// for with a limit, its output read back.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orv::program_harness {

namespace fs = std::filesystem;

// How a program ended and what it wrote.
struct Ended {
  int exitCode = -1;  // -1: ended by a signal
  std::string out;
  std::string err;
  double processorSeconds = 0;  // user and system time of all its threads
  int signal = 0;               // the signal that ended it; 0 where it exited
};

// A directory of the test's own under the system's temporary directory,
// with an empty work/ in it where the program runs; removed, with
// everything in it, at the end.
class TestDirectory {
 public:
  explicit TestDirectory(const std::string& prefix);
  ~TestDirectory();
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path Work() const { return root_ / "work"; }
  fs::path Work(const std::string& name) const { return Work() / name; }
  // The names directly in work/.
  std::vector<std::string> NamesInWork() const;
  // Every path under work/, at any depth, in full.
  std::vector<std::string> PathsUnderWork() const;

 private:
  fs::path root_;
};

// The program and the words of line, split at blanks (no quoting).
std::vector<std::string> Arguments(const std::string& program, const std::string& line);

// A started program: standard output into directory/stdout, standard error
// into errorTarget (the write end of a pipe, or a terminal), of which the
// test reads errorSource; it runs in directory/work with environment (one
// NAME=VALUE, or empty) added to this process's.
class Started {
 public:
  Started(const std::vector<std::string>& arguments, const fs::path& directory, const std::string& environment,
          int errorTarget, int errorSource);
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool spawned() const { return spawned_; }

  // Reads standard error until a line starts with prefix; false at its end
  // or after the time limit.
  bool WaitForLineStarting(const std::string& prefix, std::chrono::seconds limit);

  void Signal(int signal);

  // Waits until signal, sent to the program, is pending for it no more (its
  // handler has taken it, or the program has ended): a second signal of the
  // same kind sent before would be merged into the first. False after the
  // time limit.
  bool WaitUntilTaken(int signal, std::chrono::seconds limit);

  // The processor time the program has used so far, at the kernel's tick.
  double ProcessorSecondsSoFar() const;

  // When the program last wrote to its standard error, as the kernel stamped
  // the pipe, however late this process reads it.
  double LastErrorWriteAt() const;

  // Waits for the end; a program still running after the limit is killed
  // (and reported as ended by a signal).
  Ended Wait(std::chrono::seconds limit = std::chrono::seconds(600));

 private:
  enum class Read { Some, NothingYet, Ended };
  Read ReadSome(int timeoutMs);

  fs::path out_;
  int errorSource_;
  pid_t pid_ = -1;
  bool spawned_ = false;
  bool waited_ = false;
  std::string err_;
};

// Starts the arguments in directory (as Started) with standard error on a
// pipe; null when no pipe can be had.
std::unique_ptr<Started> StartWithPipe(const std::vector<std::string>& arguments, const fs::path& directory,
                                       const std::string& environment = "");

// Runs the arguments in directory (as StartWithPipe) to their end, or to
// the limit; an Ended with exit code -1 and no output where the program
// could not be started.
Ended Run(const std::vector<std::string>& arguments, const fs::path& directory,
          std::chrono::seconds limit = std::chrono::seconds(600));

// Runs a shell command line (sh -c) in directory/work, as Run: for
// redirections and quoting a test spells out.
Ended RunInShell(const std::string& commandLine, const fs::path& directory);

// A CSV file in directory/work as Python's csv module reads it: on the
// standard output of the Ended, a JSON array of an object a row, keyed by
// the header row's names; an exit code other than 0 where it cannot.
Ended CsvReadByPython(const std::string& name, const fs::path& directory);

double SecondsOf(const timespec& t);

// The time of the last change of a file, as the kernel stamped it.
double ModifiedAt(const fs::path& path);

}  // namespace orv::program_harness
