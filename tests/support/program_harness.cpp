/*
 * Starts a program with posix_spawn, follows its standard error while it runs and collects how it
 * ended. Started owns the child and the reading end of its standard error. ReadSome is the one
 * place that reads that end; WaitForLineStarting and Wait both go through it and add to the same
 * err_, so text consumed while looking for a line still appears in the final Ended. Standard
 * output goes to a file, read back once the child has been reaped. Wait reaps the child, so it may
 * be called only once.
 */
#include "tests/support/program_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <sstream>

#include "tests/support/text_files.h"

extern char** environ;

namespace orv::program_harness {

using Clock = std::chrono::steady_clock;
using test_text::ReadFile;

TestDirectory::TestDirectory(const std::string& prefix) {
  std::random_device entropy;
  // The random number keeps the directories of tests running at the same time apart.
  root_ = fs::temp_directory_path() / (prefix + std::to_string(entropy()));
  fs::create_directories(Work());
}

TestDirectory::~TestDirectory() {
  // The overload with an error code does not throw on a failed removal; an exception leaving a
  // destructor would end the test program.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::vector<std::string> TestDirectory::NamesInWork() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Work())) names.push_back(entry.path().filename());
  return names;
}

std::vector<std::string> TestDirectory::PathsUnderWork() const {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(Work())) paths.push_back(entry.path().string());
  return paths;
}

// The program is not split, so its path may hold blanks; several blanks in a row in line give no
// empty word.
std::vector<std::string> Arguments(const std::string& program, const std::string& line) {
  std::vector<std::string> arguments{program};
  std::istringstream in(line);
  for (std::string a; in >> a;) arguments.push_back(a);
  return arguments;
}

double SecondsOf(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9; }

double ModifiedAt(const fs::path& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 ? SecondsOf(facts.st_mtim) : 0;
}

Started::Started(const std::vector<std::string>& arguments, const fs::path& directory, const std::string& environment,
                 int errorTarget, int errorSource)
    : out_(directory / "stdout"), errorSource_(errorSource) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  if (!environment.empty()) env.push_back(environment);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The pointers go into env's own strings, so env must be complete before they are taken: a later
  // push_back could move the strings.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The child carries these actions out in the order they are added: errorTarget has to become
  // descriptor 2 before it is closed.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, errorTarget, 2);
  posix_spawn_file_actions_addclose(&actions, errorTarget);
  posix_spawn_file_actions_addclose(&actions, errorSource);
  const std::string cwd = directory / "work";
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // There is no search through PATH, and the program is looked up after the change of directory,
  // so a relative path would count from work/.
  spawned_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the writing end open, reading a pipe would not come to its end after
  // the child's exit.
  close(errorTarget);
}

Started::~Started() {
  // After a Wait the pid may already belong to another process, so it must not be signalled again.
  if (spawned_ && !waited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(errorSource_);
}

bool Started::WaitForLineStarting(const std::string& prefix, std::chrono::seconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  for (;;) {
    // All of err_ is searched anew each round: a line that arrived during an earlier call counts
    // at once, and a prefix split over two reads is found when its second part comes.
    for (size_t at = 0; (at = err_.find(prefix, at)) != std::string::npos; ++at) {
      if (at == 0 || err_[at - 1] == '\n' || err_[at - 1] == 'K') return true;  // K ends the clear-line sequence
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || ReadSome(static_cast<int>(left)) == Read::Ended) return false;
  }
}

void Started::Signal(int signal) { kill(pid_, signal); }

namespace {

// Whether /proc's status text of a process or thread holds signal in the
// mask of the line that starts with field ("ShdPnd:" or "SigPnd:").
bool PendingIn(const std::string& status, const std::string& field, int signal) {
  // The leading newline ties the field to the start of a line.
  const size_t at = status.find("\n" + field);
  if (at == std::string::npos) return false;
  const unsigned long long mask = std::stoull(status.substr(at + 1 + field.size()), nullptr, 16);
  // Signal n is bit n - 1 of the mask: for SIGINT, 2, a mask of 0000000000000002 shifted right by
  // one leaves 1.
  return (mask >> (signal - 1)) & 1;
}

}  // namespace

bool Started::WaitUntilTaken(int signal, std::chrono::seconds limit) {
  const fs::path process = "/proc/" + std::to_string(pid_);
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    std::error_code error;
    // A signal sent to the whole process waits in the shared mask, one directed at a single thread
    // in that thread's own, so both kinds are looked at.
    bool pending = PendingIn(ReadFile(process / "status"), "ShdPnd:", signal);
    for (const auto& thread : fs::directory_iterator(process / "task", error)) {
      pending = pending || PendingIn(ReadFile(thread.path() / "status"), "SigPnd:", signal);
    }
    if (error || !pending) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

double Started::ProcessorSecondsSoFar() const {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid_) + "/stat");
  // The second field, the command name in parentheses, may itself hold blanks or a ')'. Counting
  // therefore starts behind the last ')', where skipping two characters lands on field 3.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int f = 3; f <= 15 && fields >> field; ++f) {
    if (f >= 14) ticks += std::stod(field);  // utime, stime
  }
  // At 100 ticks a second, 150 user and 50 system ticks give 2 seconds.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Started::LastErrorWriteAt() const {
  struct stat facts {};
  return fstat(errorSource_, &facts) == 0 ? SecondsOf(facts.st_mtim) : 0;
}

Ended Started::Wait(std::chrono::seconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) {
      kill(pid_, SIGKILL);
      break;
    }
    // Reading on until the end also keeps the pipe drained; a child writing to a full pipe would
    // block and not finish.
    if (ReadSome(static_cast<int>(left)) == Read::Ended) break;
  }
  int status = 0;
  rusage usage{};
  // Unlike getrusage for all children, wait4 gives the usage of this child, so earlier runs of the
  // same test do not add to it.
  wait4(pid_, &status, 0, &usage);
  waited_ = true;
  const double processor = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out_), err_, processor,
          WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

Started::Read Started::ReadSome(int timeoutMs) {
  pollfd p{errorSource_, POLLIN, 0};
  // A timeout and an interrupted poll look alike here; the callers work out the time left again
  // and decide.
  if (poll(&p, 1, timeoutMs) <= 0) return Read::NothingYet;
  char buffer[4096];
  const ssize_t n = read(errorSource_, buffer, sizeof buffer);
  if (n <= 0) return Read::Ended;  // the end, or EIO once a terminal's last writer is gone
  err_.append(buffer, static_cast<size_t>(n));
  return Read::Some;
}

std::unique_ptr<Started> StartWithPipe(const std::vector<std::string>& arguments, const fs::path& directory,
                                       const std::string& environment) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return nullptr;
  // Started takes over both ends: its constructor closes the writing end, its destructor the
  // reading end.
  return std::make_unique<Started>(arguments, directory, environment, pipeEnds[1], pipeEnds[0]);
}

Ended Run(const std::vector<std::string>& arguments, const fs::path& directory, std::chrono::seconds limit) {
  std::unique_ptr<Started> started = StartWithPipe(arguments, directory);
  if (!started || !started->spawned()) return {};
  return started->Wait(limit);
}

Ended RunInShell(const std::string& commandLine, const fs::path& directory) {
  return Run({"/bin/sh", "-c", commandLine}, directory);
}

Ended CsvReadByPython(const std::string& name, const fs::path& directory) {
  // The shell sees name between single quotes, so it must not hold one itself. The empty newline
  // argument leaves line breaks inside quoted fields to the csv module.
  return RunInShell("python3 -c 'import csv, json, sys; "
                    "print(json.dumps(list(csv.DictReader(open(sys.argv[1], newline=\"\")))))' '" + name + "'",
                    directory);
}

}  // namespace orv::program_harness
