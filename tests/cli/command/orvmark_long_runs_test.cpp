// orvmark stress and orvmark scaling run as programs: a short valid stress
// test and its summary, a planted wrong count found with its pass, scene,
// row and processor while the run goes on, SIGINT, SIGTERM and the other
// ending signals ending a run after its current scene, SIGKILL leaving
// nothing, refusals, the progress line on a pipe and on a
// terminal, and a scaling measurement's table, JSON and charts.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"
#include "tests/support/program_harness.h"
#include "tests/support/text_files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The scenes' sums of counts, 0 ... 7, as docs/programs.md gives them, by
// each rule of forming real parts; a pass renders them 7 down to 0.
constexpr uint64_t LargestScene = scene_sums::ProductRule[4];

const uint32_t* SumsOf(const std::string& kernel) {
  return kernel == "six-lane" ? scene_sums::FirstSixByAdditions : scene_sums::ProductRule;
}

uint64_t PassTotal(const std::string& kernel) {
  uint64_t total = 0;
  for (int s = 0; s < 8; ++s) total += SumsOf(kernel)[s];
  return total;
}

// Whether iterations are whole passes and then the first scenes of another,
// in the order 7, 6, ..., 0.
bool WholePassesAndScenes(uint64_t iterations, int passes, const std::string& kernel) {
  const uint64_t whole = static_cast<uint64_t>(passes) * PassTotal(kernel);
  if (iterations < whole) return false;
  uint64_t rest = iterations - whole;
  for (int s = 7; s >= 0 && rest > 0; --s) {
    if (rest < SumsOf(kernel)[s]) return false;
    rest -= SumsOf(kernel)[s];
  }
  return rest == 0;
}

std::vector<int> AffinityProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  std::vector<int> processors;
  for (int p = 0; p < CPU_SETSIZE; ++p) {
    if (CPU_ISSET(p, &allowed)) processors.push_back(p);
  }
  return processors;
}

using test_text::ReadFile;
using test_text::Lines;

using program_harness::Ended;
using program_harness::ModifiedAt;
using program_harness::Started;

class LongRuns : public testing::Test {
 protected:
  fs::path Work(const std::string& name) const { return directory_.Work(name); }

  std::vector<std::string> Arguments(const std::string& program, const std::string& line) const {
    return program_harness::Arguments(program, line);
  }

  // Starts the program with its standard error on a pipe.
  std::unique_ptr<Started> Start(const std::string& line, const std::string& program = ORVMARK,
                                 const std::string& environment = "") {
    return program_harness::StartWithPipe(Arguments(program, line), dir_, environment);
  }

  Ended Run(const std::string& line, const std::string& program = ORVMARK, const std::string& environment = "") {
    std::unique_ptr<Started> started = Start(line, program, environment);
    if (!started || !started->spawned()) return {};
    return started->Wait();
  }

  std::vector<std::string> FilesMade() const { return directory_.NamesInWork(); }

  program_harness::TestDirectory directory_{"orvmark-long-runs-test-"};
  fs::path dir_ = directory_.Root();
};

void ExpectLinesMatch(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  ASSERT_EQ(lines.size(), patterns.size()) << all;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << "line " << i << ": " << lines[i];
  }
}

// The machine's short form under the processor, in a header of labels 12 wide.
const char* const MachinePattern = R"(Machine:    \S.*)";
// The kinds of core under it: one on a machine whose processors are alike.
const char* const CoreKindsPattern = R"(Core kinds: (1 kind|[2-9] kinds): \S.* \(processors [0-9][-0-9,]*.*\))";
const char* const SystemPattern = R"(System:     Linux.*; orvmark [0-9.]+ built by (gcc|clang|unknown) \S+)";
const char* const ClockPattern = R"(Clock:      (\d{1,3}(,\d{3})* MHz measured|not measured); \S.*)";

const char* const ProgressPattern =
    R"(stress \d+:\d\d elapsed, \d+:\d\d left \| (1 pass|\d+ passes)( \| speed \d+\.\d M iterations/s)? \| (1 error|\d+ errors))";

TEST_F(LongRuns, ShortStressRunIsValidWithItsSummaryAndJson) {
  const int threads = std::min<int>(2, static_cast<int>(AffinityProcessors().size()));
  // Long enough for whole passes on an idle machine even in the address
  // sanitizer's build; where the parallel tests leave these two threads too
  // little, no pass may finish, and the summary says so.
  const Ended r = Run("stress --duration 4s --threads " + std::to_string(threads) + " --json stress.json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string t = std::to_string(threads);
  const bool nonePassed = r.out.find("Passes:      0,") != std::string::npos;
  ExpectLinesMatch(Lines(r.out), {
      R"(orvmark \S+ stress test)",
      R"(Processor:  .+)",
      MachinePattern,
      CoreKindsPattern,
      SystemPattern,
      ClockPattern,
      R"(Kernel:     (avx512|avx2|six-lane|pair) \(\S+\))",
      "Threads:    " + t + R"( on processors? \d+(,\d+)*)",
      R"(Duration:   0:04, every scene checked; Ctrl-C ends it early)",
      "",
      R"(Stress test: \S+ kernel, )" + t + (threads == 1 ? " thread" : " threads") + R"(, 0:0\d of 0:04)",
      nonePassed ? R"(Passes:      0, and 1 unfinished)" : R"(Passes:      [1-9]\d*(, and 1 unfinished)?)",
      R"(Iterations:  \d{1,3}(,\d{3})*( \(\d{1,3}(,\d{3})* of them in the unfinished pass\))?)",
      R"(Errors:      0 wrong scenes in 0 passes)",
      nonePassed ? R"(Speed:       no complete pass)"
                 : R"(Speed:       min \d+\.\d, median \d+\.\d, max \d+\.\d M iterations/s)",
      R"(Workers:     busy \d+\.\d % of the timed span; waiting for the last pieces \d+\.\d %, starting \d+\.\d %)",
      R"(Result:      every count exact)",
  });
  // Progress on a pipe: plain lines, no carriage returns or escapes.
  for (const std::string& line : Lines(r.err)) {
    EXPECT_TRUE(std::regex_match(line, std::regex(ProgressPattern))) << line;
  }

  const json j = json::parse(ReadFile(Work("stress.json")));
  const std::string kernel = j["kernel"];
  EXPECT_EQ(j["command"], "stress");
  EXPECT_EQ(j["threads"], threads);
  EXPECT_EQ(j["duration_seconds"], 4);
  EXPECT_TRUE(j["stopped_by"].is_null());
  EXPECT_EQ(j["valid"], true);
  EXPECT_EQ(j["errors"], 0);
  EXPECT_TRUE(j["mismatches"].empty());
  const int passes = j["passes"];
  EXPECT_EQ(passes == 0, nonePassed);
  EXPECT_EQ(j["pass_speeds"].size(), static_cast<size_t>(passes));
  EXPECT_TRUE(WholePassesAndScenes(j["iterations"], passes, kernel)) << j["iterations"];
  // The whole passes' iterations and the unfinished one's, apart.
  EXPECT_EQ(j["iterations"].get<uint64_t>() - j["unfinished_pass_iterations"].get<uint64_t>(),
            static_cast<uint64_t>(passes) * PassTotal(kernel));
  EXPECT_EQ(r.out.find("and 1 unfinished") != std::string::npos, j["unfinished_pass_iterations"] != 0) << r.out;
  EXPECT_GE(j["elapsed_seconds"].get<double>(), 4.0);
  const json& min = j["min_million_iterations_per_second"];
  const json& median = j["median_million_iterations_per_second"];
  const json& max = j["max_million_iterations_per_second"];
  if (nonePassed) {
    EXPECT_TRUE(min.is_null() && median.is_null() && max.is_null()) << j;
    EXPECT_GT(j["unfinished_pass_iterations"].get<uint64_t>(), 0u);
    return;
  }
  EXPECT_GT(min.get<double>(), 0);
  EXPECT_LE(min.get<double>(), median.get<double>());
  EXPECT_LE(median.get<double>(), max.get<double>());
}

// The sum of row `row` of a scene by the reference.
uint32_t ReferenceRowSum(int scene, int row, reference::RealParts rule) {
  uint32_t sum = 0;
  const double cy = reference::RowImaginary(scene, row);
  for (int c = 0; c < 600; ++c) sum += reference::EscapeCount(reference::ColumnReal(scene, c, rule), cy);
  return sum;
}

TEST_F(LongRuns, PlantedWrongCountIsReportedAtOnceWithItsProcessorAndTheRunGoesOn) {
  // One count of row 1, column 300 of scene 7 in pass 1, the run's first
  // scene, so that every later scene shows that the run went on. Rows 0 and
  // 1 go to workers 0 and 1 by their index: row 1 is worker 1's, on the
  // second processor of the mask.
  const std::vector<int> processors = AffinityProcessors();
  const int processor = processors[1 % processors.size()];
  const Ended r = Run("stress --duration 2s --threads 2 --json stress.json", ORVMARK_WITH_FAULT,
                      "ORVMARK_PLANTED_FAULT=1 1 7 1 300");
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const json j = json::parse(ReadFile(Work("stress.json")));
  const std::string kernel = j["kernel"];
  const auto rule = kernel == "six-lane" ? reference::RealParts::FirstSixByAdditions : reference::RealParts::ProductRule;
  const uint32_t count = reference::EscapeCount(reference::ColumnReal(7, 300, rule), reference::RowImaginary(7, 1));
  const int64_t moved = count == 2400 ? -1 : 1;
  const uint32_t rowSum = ReferenceRowSum(7, 1, rule);

  const std::string expectedLine = "wrong count: pass 1, scene 7: expected 65625133, got " +
                                   std::to_string(scene_sums::ProductRule[7] + moved) + "; row 1 on processor " +
                                   std::to_string(processor) + " (expected " + std::to_string(rowSum) +
                                   ", got " + std::to_string(rowSum + moved) + ")";
  const std::vector<std::string> errLines = Lines(r.err);
  ASSERT_FALSE(errLines.empty());
  // Told before any progress after it, and only once.
  EXPECT_EQ(std::count(errLines.begin(), errLines.end(), expectedLine), 1) << r.err;

  EXPECT_EQ(j["valid"], false);
  EXPECT_EQ(j["errors"], 1);
  EXPECT_EQ(j["failed_passes"], 1);
  ASSERT_EQ(j["mismatches"].size(), 1u);
  const json& m = j["mismatches"][0];
  EXPECT_EQ(m["pass"], 1);
  EXPECT_EQ(m["scene"], 7);
  EXPECT_EQ(m["expected"], scene_sums::ProductRule[7]);
  EXPECT_EQ(m["got"], scene_sums::ProductRule[7] + moved);
  ASSERT_EQ(m["rows"].size(), 1u);
  EXPECT_EQ(m["rows"][0]["row"], 1);
  EXPECT_EQ(m["rows"][0]["processor"], processor);
  EXPECT_EQ(m["rows"][0]["expected"], rowSum);
  EXPECT_EQ(m["rows"][0]["got"], rowSum + moved);
  EXPECT_EQ(j["wrong_rows_by_processor"], json({{std::to_string(processor), 1}}));
  // The run went on to its end: 2 s and every scene after the wrong one.
  EXPECT_GE(j["elapsed_seconds"].get<double>(), 2.0);
  EXPECT_GT(j["iterations"].get<uint64_t>(), scene_sums::ProductRule[7]);
  EXPECT_NE(r.out.find("Errors:      1 wrong scene in 1 pass\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Wrong rows:  processor " + std::to_string(processor) + ": 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Result:      WRONG COUNTS\n"), std::string::npos) << r.out;
}

// The times are the kernel's, not this process's: on a loaded machine the
// program's workers (and other tests' programs at a raised priority) may keep
// the test from running for seconds. The summary's time is its file's stamp;
// the run's start is the stamp of the first progress line, written just after
// the program's clock starts; the work done after the signal is processor
// time, which a starved program does not accrue.
TEST_F(LongRuns, SigintAndSigtermEndTheRunAfterTheCurrentSceneWithTheSummary) {
  // Started at nice -20 where that is allowed (as root), as the programs are
  // run there: at nice 0 beside the test command's other tests, the stopped
  // program's own thread waited up to 1.4 s for a processor before it wrote
  // its summary. Elsewhere at this test's own priority, the bound the same.
  // (Nice is a thread's own on Linux, and a program started takes this
  // thread's.)
  const int priorityBefore = getpriority(PRIO_PROCESS, 0);
  const bool raised = setpriority(PRIO_PROCESS, 0, -20) == 0;
  struct PriorityBack {
    bool raised;
    int before;
    ~PriorityBack() {
      if (raised) setpriority(PRIO_PROCESS, 0, before);
    }
  } back{raised, priorityBefore};
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    std::unique_ptr<Started> run = Start("stress --duration 10m --threads 1 --json stress.json");
    ASSERT_TRUE(run && run->spawned());
    ASSERT_TRUE(run->WaitForLineStarting("stress ", std::chrono::seconds(60)));
    const double started = run->LastErrorWriteAt();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run->Signal(signal);
    // Read after the signal: late if anything, which only shortens what is
    // counted below as spent after it.
    const double processorAtSignal = run->ProcessorSecondsSoFar();
    const Ended r = run->Wait(std::chrono::seconds(120));

    EXPECT_EQ(r.exitCode, 128 + signal) << r.err;
    const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
    EXPECT_NE(r.out.find(", stopped by " + name + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Result:      every count exact\n"), std::string::npos) << r.out;
    const json j = json::parse(ReadFile(Work("stress.json")));
    EXPECT_EQ(j["stopped_by"], name);
    EXPECT_EQ(j["valid"], true);
    const uint64_t iterations = j["iterations"];
    EXPECT_TRUE(WholePassesAndScenes(iterations, j["passes"], j["kernel"])) << iterations;

    // At most the scene under way after the signal: no more processor time
    // than the largest scene takes at the run's own rate, with room for the
    // scenes' different rates and the kernel's 10 ms tick.
    const double perIteration = r.processorSeconds / static_cast<double>(iterations);
    const double afterSignal = r.processorSeconds - processorAtSignal;
    EXPECT_LT(afterSignal, 1.5 * LargestScene * perIteration + 0.1)
        << "largest scene " << LargestScene * perIteration << " s of processor time";

    // The summary and the JSON written well under a second after the last
    // scene ended (half a second: under the test command's parallel load the
    // program at its raised priority still shares its processor). The start
    // stamp is at or after the clock's start, so this never counts less than
    // the real delay.
    const double lastScene = started + j["elapsed_seconds"].get<double>();
    const double written = std::max(ModifiedAt(dir_ / "stdout"), ModifiedAt(Work("stress.json")));
    EXPECT_LT(written - lastScene, 0.5) << "summary at " << written - started << " s of the run's "
                                         << j["elapsed_seconds"] << " s";
    fs::remove(Work("stress.json"));
  }
}

// Names in the work directory that start with a dot: pending files left.
std::vector<std::string> Hidden(const std::vector<std::string>& names) {
  std::vector<std::string> hidden;
  for (const std::string& name : names) {
    if (name.rfind('.', 0) == 0) hidden.push_back(name);
  }
  return hidden;
}

// Two stop signals of either kind, the second 10 ms after the program has
// taken the first: the second ends the process at once, by that signal
// itself, and no pending file of any output is left. Should the run have
// ended its scene and written everything between the two, it exits with the
// first one's code, its files in place and written before the second was
// sent; a run that ignored the second signal would write them after, at the
// end of its scene.
TEST_F(LongRuns, SecondStopSignalEndsAtOnceAndLeavesNoPendingFile) {
  struct Case {
    const char* line;
    const char* progress;
    int first;
    int second;
  };
  const Case cases[] = {
      {"stress --duration 10m --threads 1 --kernel six-lane --json f.json", "stress ", SIGINT, SIGINT},
      {"scaling --passes 1000 --kernel six-lane --json f.json --chart c.png", "scaling ", SIGINT, SIGTERM},
      {"scaling --passes 1000 --kernel six-lane --json f.json --chart c.svg", "scaling ", SIGTERM, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::unique_ptr<Started> run = Start(c.line);
    ASSERT_TRUE(run && run->spawned());
    ASSERT_TRUE(run->WaitForLineStarting(c.progress, std::chrono::seconds(60)));
    run->Signal(c.first);
    // Sent while the first is still pending, the second would be one with it.
    ASSERT_TRUE(run->WaitUntilTaken(c.first, std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double secondAt = program_harness::SecondsOf(now);
    run->Signal(c.second);
    const Ended r = run->Wait(std::chrono::seconds(120));
    if (r.signal != c.second) {
      // Only a run that had ended before the second signal may end otherwise.
      ASSERT_EQ(r.exitCode, 128 + c.first) << "ended by signal " << r.signal << "\n" << r.err;
      ASSERT_TRUE(fs::exists(Work("f.json")));
      EXPECT_LT(ModifiedAt(Work("f.json")), secondAt) << "written after the second signal, which was ignored";
    }
    EXPECT_EQ(Hidden(FilesMade()), std::vector<std::string>{});
    for (const std::string& name : FilesMade()) fs::remove(Work(name));
  }
}

// SIGHUP (the terminal closed), and every other signal whose default is to
// end the process, ends a long run as SIGTERM does: after the scene under
// way, with the summary and the JSON, exit code 128 + the signal, and no
// pending file left (the chart, with no thread count measured in full, is
// not drawn).
TEST_F(LongRuns, EveryEndingSignalEndsALongRunWithItsSummary) {
  struct Case {
    const char* line;
    const char* progress;
    int signal;
    const char* name;
    const char* stopped;
  };
  const char* const stress = "stress --duration 10m --threads 1 --kernel six-lane --json f.json";
  const Case cases[] = {
      {stress, "stress ", SIGHUP, "SIGHUP", ", stopped by SIGHUP\n"},
      {"scaling --passes 1000 --kernel six-lane --json f.json --chart c.svg", "scaling ", SIGHUP, "SIGHUP",
       "Stopped by SIGHUP after "},
      {stress, "stress ", SIGQUIT, "SIGQUIT", ", stopped by SIGQUIT\n"},
      {stress, "stress ", SIGUSR1, "SIGUSR1", ", stopped by SIGUSR1\n"},
      {stress, "stress ", SIGUSR2, "SIGUSR2", ", stopped by SIGUSR2\n"},
      {stress, "stress ", SIGALRM, "SIGALRM", ", stopped by SIGALRM\n"},
      {"scaling --passes 1000 --kernel six-lane --json f.json --chart c.png", "scaling ", SIGXCPU, "SIGXCPU",
       "Stopped by SIGXCPU after "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + std::string(" ") + c.name);
    std::unique_ptr<Started> run = Start(c.line);
    ASSERT_TRUE(run && run->spawned());
    ASSERT_TRUE(run->WaitForLineStarting(c.progress, std::chrono::seconds(60)));
    run->Signal(c.signal);
    const Ended r = run->Wait(std::chrono::seconds(120));
    EXPECT_EQ(r.exitCode, 128 + c.signal) << r.err;
    EXPECT_NE(r.out.find(c.stopped), std::string::npos) << r.out;
    EXPECT_EQ(json::parse(ReadFile(Work("f.json")))["stopped_by"], c.name);
    EXPECT_EQ(Hidden(FilesMade()), std::vector<std::string>{});
    for (const std::string& name : FilesMade()) fs::remove(Work(name));
  }
}

// SIGKILL, which no program can catch, leaves no pending file either: the
// pending file has no name until it is put in place.
TEST_F(LongRuns, KilledRunLeavesNoFile) {
  for (const char* line : {"stress --duration 10m --threads 1 --kernel six-lane --json f.json",
                           "scaling --passes 1000 --kernel six-lane --json f.json --chart c.png --csv f.csv"}) {
    SCOPED_TRACE(line);
    std::unique_ptr<Started> run = Start(line);
    ASSERT_TRUE(run && run->spawned());
    ASSERT_TRUE(run->WaitForLineStarting(line[1] == 't' ? "stress " : "scaling ", std::chrono::seconds(60)));
    run->Signal(SIGKILL);
    EXPECT_EQ(run->Wait(std::chrono::seconds(120)).exitCode, -1);
    EXPECT_EQ(FilesMade(), std::vector<std::string>{});
  }
}

// Counts are told in the singular where they are one: a scaling run on one
// processor stopped before its one thread count was measured.
TEST_F(LongRuns, StoppedScalingOnOneProcessorTellsOneThreadCount) {
  std::unique_ptr<Started> run =
      Start("-c " + std::to_string(AffinityProcessors().front()) + " " + ORVMARK + " scaling --passes 1000 --kernel six-lane",
            "/usr/bin/taskset");
  ASSERT_TRUE(run && run->spawned());
  ASSERT_TRUE(run->WaitForLineStarting("scaling ", std::chrono::seconds(60)));
  run->Signal(SIGINT);
  const Ended r = run->Wait(std::chrono::seconds(120));
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_NE(r.out.find("\nStopped by SIGINT after 0 of 1 thread count\n"), std::string::npos) << r.out;
}

// A wrong count exits with 1 whatever fails after it: here the JSON, on a
// full device (made in the test's own directory), cannot be written, which
// is told on a line of its own.
TEST_F(LongRuns, WrongCountExitsWithOneWhenTheJsonCannotBeWrittenEither) {
  if (mknod(Work("full.json").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "mknod is not permitted here";
  }
  struct Case {
    const char* line;
    const char* fault;
  };
  // No warm-up passes: scaling's would come before each thread count, and
  // the JSON's end is the point here.
  const Case cases[] = {
      {"stress --duration 1s --threads 2 --json full.json", "ORVMARK_PLANTED_FAULT=1 1 7 1 300"},
      {"scaling --passes 1 --warmup 0 --kernel six-lane --json full.json", "ORVMARK_PLANTED_FAULT=1 1 7 17 300"},
      {"--kernel six-lane --threads 2 --runs 1 --passes 1 --warmup 0 --json full.json",
       "ORVMARK_PLANTED_FAULT=1 1 5 300 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Ended r = Run(c.line, ORVMARK_WITH_FAULT, c.fault);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::vector<std::string> lines = Lines(r.err);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "orvmark: cannot write full.json: No space left on device"), 1)
        << r.err;
    EXPECT_TRUE(fs::is_character_file(Work("full.json")));
  }
}

// A full file system is found before the first timed run, not after the
// whole run: the output's space is taken when its file is made. The full
// file system is a small tmpfs mounted in the test's own directory, filled.
TEST_F(LongRuns, FullFileSystemIsRefusedBeforeTheRun) {
  const fs::path small = dir_ / "small";
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
  }
  struct Unmount {
    const fs::path& path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  {
    std::ofstream fill(small / "fill", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) fill.flush();
  }
  for (const std::string& line : {"stress --duration 30s --threads 1 --json " + (small / "s.json").string(),
                                 "scaling --passes 30 --json s.json --chart " + (small / "c.png").string(),
                                 "--passes 300 --threads 1 --json " + (small / "r.json").string()}) {
    SCOPED_TRACE(line);
    const Clock::time_point start = Clock::now();
    const Ended r = Run(line);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(": No space left on device\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 20.0);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(small)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"fill"});
    EXPECT_TRUE(FilesMade().empty());
  }
}

TEST_F(LongRuns, BadInputIsRefusedWithOneLineBeforeAnyWork) {
  const char* const cases[] = {
      "stress --duration 0",                       // zero
      "stress --duration 0s",
      "stress --duration abc",                     // not a duration
      "stress --duration -5s",                     // negative
      "stress --duration 10",                      // no unit
      "stress --duration 99999999999999999999h",   // overflows any integer
      "stress --duration 1001h",                   // longer than the longest run
      "stress --threads 0",
      "stress --threads two",
      "stress --kernel x87",
      "stress --runs 3",                           // run's option
      "--kernel pair stress",                      // run's option before stress
      "stress --json missing/stress.json",         // unwritable, refused before the run
      "scaling --passes 0",
      "scaling --passes 1.5",
      "scaling --chart chart.jpg",                 // neither PNG nor SVG
      "scaling --chart missing/chart.png",
      "scaling --duration 10s",                    // stress's option
  };
  for (const char* line : cases) {
    SCOPED_TRACE(line);
    const Clock::time_point start = Clock::now();
    const Ended r = Run(line);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("orvmark: ", 0), 0u) << lines[0];
    EXPECT_TRUE(FilesMade().empty());
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0);
  }
}

TEST_F(LongRuns, ProgressOnATerminalIsOneLineRewrittenInPlace) {
  int terminal = -1;
  int program = -1;
  ASSERT_EQ(openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
  Started run(Arguments(ORVMARK, "stress --duration 1s --threads 1"), dir_, "", program, terminal);
  ASSERT_TRUE(run.spawned());
  const Ended r = run.Wait();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Every update starts with a carriage return and clear-line, none ends a
  // line, and the line is cleared at the end.
  const std::string clear = "\r\033[2K";
  ASSERT_EQ(r.err.rfind(clear + "stress ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), std::string::npos) << r.err;
  ASSERT_GE(r.err.size(), clear.size());
  EXPECT_EQ(r.err.substr(r.err.size() - clear.size()), clear);
  size_t at = 0;
  for (size_t next; (next = r.err.find(clear, at + clear.size())) != std::string::npos; at = next) {
    const std::string update = r.err.substr(at + clear.size(), next - at - clear.size());
    EXPECT_TRUE(std::regex_match(update, std::regex(ProgressPattern))) << update;
  }
}

// A terminal that says it is "dumb" (TERM=dumb: no cursor control) gets
// plain lines, as a pipe does, with no escape sequence.
TEST_F(LongRuns, ProgressOnADumbTerminalIsPlainLines) {
  int terminal = -1;
  int program = -1;
  ASSERT_EQ(openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
  Started run(Arguments("/usr/bin/env", std::string("TERM=dumb ") + ORVMARK + " stress --duration 1s --threads 1"), dir_,
              "", program, terminal);
  ASSERT_TRUE(run.spawned());
  const Ended r = run.Wait();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find('\033'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\r'), r.err.find("\r\n")) << "only the terminal's own line ends";
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_FALSE(lines.empty()) << r.err;
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_TRUE(std::regex_match(line, std::regex(ProgressPattern))) << line;
  }
}

// Reads a PNG back with cairo: its size and how many pixels have the colour.
struct PngFacts {
  int width = 0;
  int height = 0;
  uint32_t corner = 0;
  int measured = 0;  // pixels of the measured line's colour
  int ideal = 0;     // pixels of the ideal line's colour
};

PngFacts ReadChart(const fs::path& path) {
  PngFacts facts;
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(image);
    facts.width = cairo_image_surface_get_width(image);
    facts.height = cairo_image_surface_get_height(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < facts.height; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      for (int x = 0; x < facts.width; ++x) {
        const uint32_t rgb = row[x] & 0xFFFFFF;
        if (x == 0 && y == 0) facts.corner = rgb;
        facts.measured += rgb == 0x1F5FB4;
        facts.ideal += rgb == 0xE08A1E;
      }
    }
  }
  cairo_surface_destroy(image);
  return facts;
}

TEST_F(LongRuns, ScalingTableJsonAndChartsFromOneThreadToEveryProcessor) {
  const int processors = static_cast<int>(AffinityProcessors().size());
  std::vector<int> counts;
  for (int n = 1; n < processors; n *= 2) counts.push_back(n);
  counts.push_back(processors);

  const Ended r = Run("scaling --passes 1 --chart chart.png --json scaling.json --markdown scaling.md --csv scaling.csv");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> patterns = {
      R"(orvmark \S+ scaling)",
      R"(Processor:  .+)",
      MachinePattern,
      CoreKindsPattern,
      SystemPattern,
      ClockPattern,
      R"(Kernel:     (avx512|avx2|six-lane|pair) \(\S+\))",
      R"(Threads:    [0-9,]+, one a processor; speed the median of 1 pass after 1 untimed pass)",
      "",
      R"(Threads   M iterations/s   Speed-up   Efficiency   Workers busy)",
      R"(-+)",
      R"(      1 +\d+\.\d       1\.00       100\.0% +\d+\.\d%)",
  };
  for (size_t i = 1; i < counts.size(); ++i) {
    patterns.push_back(" *" + std::to_string(counts[i]) + R"( +\d+\.\d +\d+\.\d\d +\d+\.\d% +\d+\.\d%)");
  }
  patterns.push_back("Every count exact");
  ExpectLinesMatch(Lines(r.out), patterns);
  // Off a terminal, the progress is a line a thread count, each at its pass.
  std::vector<std::string> progress;
  for (size_t i = 0; i < counts.size(); ++i) {
    progress.push_back("scaling " + std::to_string(counts[i]) + (counts[i] == 1 ? " thread" : " threads") + " \\(" +
                       std::to_string(i + 1) + " of " + std::to_string(counts.size()) + "\\), pass 1 of 1");
  }
  ExpectLinesMatch(Lines(r.err), progress);

  const json j = json::parse(ReadFile(Work("scaling.json")));
  EXPECT_EQ(j["command"], "scaling");
  EXPECT_EQ(j["valid"], true);
  EXPECT_EQ(j["processors"], processors);
  ASSERT_EQ(j["rows"].size(), counts.size());
  const double single = j["rows"][0]["million_iterations_per_second"];
  for (size_t i = 0; i < counts.size(); ++i) {
    const json& row = j["rows"][i];
    EXPECT_EQ(row["threads"], counts[i]);
    EXPECT_EQ(row["pass_speeds"].size(), 1u);
    const double speed = row["million_iterations_per_second"];
    EXPECT_GT(speed, 0);
    EXPECT_NEAR(row["speed_up"].get<double>(), speed / single, 1e-9);
    EXPECT_NEAR(row["efficiency"].get<double>(), speed / single / counts[i], 1e-9);
  }

  // The same rows as CSV, read back by Python's csv module, and as Markdown.
  const Ended python = program_harness::CsvReadByPython("scaling.csv", dir_);
  ASSERT_EQ(python.exitCode, 0) << python.err;
  const json csv = json::parse(python.out);
  ASSERT_EQ(csv.size(), counts.size()) << python.out;
  const std::vector<std::string> markdown = Lines(ReadFile(Work("scaling.md")));
  ASSERT_EQ(markdown.size(), 8 + counts.size()) << ReadFile(Work("scaling.md"));
  EXPECT_TRUE(std::regex_match(markdown[0], std::regex(R"(\*\*orvmark [0-9.]+ scaling\*\*: .+, \S+ \(\S+\) kernel, )"
                                                       R"(one thread a processor, speed the median of 1 pass)")))
      << markdown[0];
  EXPECT_TRUE(std::regex_match(markdown[2], std::regex(R"(Machine: \S.*\. System: Linux.*; orvmark [0-9.]+ built by )"
                                                       R"(\S+ \S+\. Clock: .*\.)")))
      << markdown[2];
  EXPECT_EQ(markdown[4], "| Threads | Speed [M iter/s] | Speed-up | Efficiency |");
  EXPECT_EQ(markdown.back(), "Every count exact.");
  for (size_t i = 0; i < counts.size(); ++i) {
    SCOPED_TRACE(i);
    const json& row = j["rows"][i];
    EXPECT_EQ(csv[i]["processor"], j["processor"]);
    EXPECT_EQ(csv[i]["kernel"], j["kernel"]);
    EXPECT_EQ(csv[i]["passes_per_count"], "1");
    // The machine's clock in every row: the mean of the two measured.
    const json& machine = j["machine"];
    ASSERT_TRUE(machine["measured_mhz_before"].is_number() && machine["measured_mhz_after"].is_number());
    EXPECT_NEAR(std::stod(csv[i]["measured_mhz"].get<std::string>()),
                (machine["measured_mhz_before"].get<double>() + machine["measured_mhz_after"].get<double>()) / 2, 0.005);
    EXPECT_FALSE(csv[i]["machine"].get<std::string>().empty());
    EXPECT_EQ(csv[i]["threads"], std::to_string(counts[i]));
    EXPECT_NEAR(std::stod(csv[i]["million_iterations_per_second"].get<std::string>()),
                row["million_iterations_per_second"].get<double>(), 0.0005);
    EXPECT_NEAR(std::stod(csv[i]["speed_up"].get<std::string>()), row["speed_up"].get<double>(), 0.00005);
    EXPECT_NEAR(std::stod(csv[i]["efficiency"].get<std::string>()), row["efficiency"].get<double>(), 0.00005);
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.1f", row["million_iterations_per_second"].get<double>());
    EXPECT_TRUE(std::regex_match(markdown[6 + i], std::regex("\\| " + std::to_string(counts[i]) + " \\| " +
                                                             std::string(speed) + R"( \| \d+\.\d\d \| \d+\.\d % \|)")))
        << markdown[6 + i];
  }

  const PngFacts png = ReadChart(Work("chart.png"));
  EXPECT_EQ(png.width, 800);
  EXPECT_EQ(png.height, 500);
  EXPECT_EQ(png.corner, 0xFFFFFFu);
  EXPECT_GT(png.measured, 200);  // markers of radius 6 alone cover over 100 pixels each
  EXPECT_GT(png.ideal, 100);

  // The same as SVG, and with a wrong count planted: the chart is still drawn,
  // the run is invalid.
  const Ended svgRun = Run("scaling --passes 1 --chart chart.svg", ORVMARK_WITH_FAULT,
                           "ORVMARK_PLANTED_FAULT=1 1 7 17 300");
  EXPECT_EQ(svgRun.exitCode, 1) << svgRun.err;
  EXPECT_TRUE(std::regex_search(svgRun.err, std::regex(R"((^|\n)wrong count: pass 1, scene 7: expected 65625133, got 6562513[24] \(1 thread\)\n)")))
      << svgRun.err;
  EXPECT_NE(svgRun.out.find("1 wrong scene: WRONG COUNTS\n"), std::string::npos) << svgRun.out;
  const std::string svg = ReadFile(Work("chart.svg"));
  const size_t root = svg.find("<svg");
  ASSERT_NE(root, std::string::npos) << svg.substr(0, 200);
  const std::string tag = svg.substr(root, svg.find('>', root) - root);
  EXPECT_NE(tag.find("width=\"800px\""), std::string::npos) << tag;
  EXPECT_NE(tag.find("height=\"500px\""), std::string::npos) << tag;
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace orv
