// orvmark-mpi through the real launcher on this one machine: three ranks of
// two threads each (mpirun --oversubscribe -np 3), a valid run and its
// cluster figure, where each rank runs, the table of ranks, a planted wrong
// count on rank 2 alone in a run and in a stress test, bad input on every
// rank and on one, ranks given different work, a rank that lags past the
// time-out or is killed, and SIGINT given to mpirun; and one rank started
// without mpirun (a singleton), for what the launcher hides: its own exit
// code after a signal, and the processors of a mask taskset gave it.
// Every start has a time limit of its own and fails on it.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_harness.h"
#include "tests/support/result_format_check.h"
#include "tests/support/scene_sums.h"
#include "tests/support/text_files.h"

namespace orv {
namespace {

using nlohmann::json;
using program_harness::Ended;
using program_harness::Started;
using test_text::Lines;
using test_text::ReadFile;

// No run here takes more than seconds; a hang fails the test at this limit.
constexpr std::chrono::seconds Limit{90};

// One machine's pass: the eight scenes' sums by the kernel's rule.
uint64_t PassTotal(const std::string& kernel) {
  return kernel == "six-lane" ? scene_sums::FirstSixByAdditionsPassTotal : scene_sums::ProductRulePassTotal;
}

std::string HostName() {
  char host[256] = "";
  gethostname(host, sizeof host);
  host[sizeof host - 1] = '\0';
  return host;
}

// The processors of this test's affinity mask, in order: every rank's, as
// mpirun binds none of them.
std::vector<int> AffinityOfThisTest() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> processors;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return processors;
  for (int p = 0; p < CPU_SETSIZE; ++p) {
    if (CPU_ISSET(p, &set)) processors.push_back(p);
  }
  return processors;
}

int AllowedProcessors() { return static_cast<int>(AffinityOfThisTest().size()); }

// Processors in the list form taskset -c reads and the system writes
// (/sys/devices/system/cpu/online): runs of consecutive processors as
// FIRST-LAST, joined by commas.
std::string TasksetList(const std::vector<int>& processors) {
  std::string text;
  size_t i = 0;
  while (i < processors.size()) {
    size_t j = i;
    while (j + 1 < processors.size() && processors[j + 1] == processors[j] + 1) ++j;
    text += (text.empty() ? "" : ",") + std::to_string(processors[i]) +
            (j > i ? "-" + std::to_string(processors[j]) : std::string());
    i = j + 1;
  }
  return text;
}

// The line under rank 0's header that tells where a rank runs.
std::string PlacementLine(int rank, const std::vector<int>& processors, int threads) {
  return "rank " + std::to_string(rank) + " on " + HostName() + ": processor" + (processors.size() == 1 ? " " : "s ") +
         TasksetList(processors) + " (" + std::to_string(threads) + " threads)\n";
}

// One app context of an MPMD command line: its rank count, an environment
// variable for these ranks alone (or ""), the program's arguments, and the
// program where it is not the one the whole line starts.
struct Ranks {
  int count;
  std::string environment;
  std::vector<std::string> arguments;
  std::string program = "";
};

class ClusterRuns : public testing::Test {
 protected:
  // mpirun, quiet (its own banners left out), every rank unbound (the ranks
  // share this machine's processors with each other and with the other
  // tests), shared memory between the ranks; as root, the launcher's consent
  // for this start alone. A grace (odls_base_sigkill_timeout) delays both
  // the SIGTERM mpirun passes on and its SIGKILL after it; it also delays
  // the end of a job whose rank ended with an exit code other than 0.
  std::vector<std::string> Launcher(int graceSeconds) const {
    std::vector<std::string> line = LeakCheckerEnvironment();
    if (geteuid() == 0) {
      if (line.empty()) line.emplace_back("/usr/bin/env");
      line.insert(line.end(), {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1"});
    }
    for (const char* word : {MPIRUN, "-q", "--oversubscribe", "--bind-to", "none", "--mca", "btl", "self,vader"}) {
      line.emplace_back(word);
    }
    if (graceSeconds > 0) line.insert(line.end(), {"--mca", "odls_base_sigkill_timeout", std::to_string(graceSeconds)});
    return line;
  }

  // Under the leak checker, whole stacks for what Open MPI keeps to the end,
  // so that its suppressions can name the library (tests/lsan.supp): the
  // libraries are built without frame pointers; and no table of the
  // suppressions used on standard error. Else nothing.
  static std::vector<std::string> LeakCheckerEnvironment() {
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    if (leakOptions == nullptr) return {};
    return {"/usr/bin/env", std::string("LSAN_OPTIONS=") + leakOptions + ":fast_unwind_on_malloc=0:print_suppressions=0"};
  }

  // One rank started without mpirun, a job of its own (an MPI singleton),
  // whose own exit code is the one the test sees.
  // Under taskset -c LIST where a list is given.
  std::unique_ptr<Started> StartSingleton(const std::vector<std::string>& arguments, const std::string& taskset = "") {
    std::vector<std::string> line = LeakCheckerEnvironment();
    if (!taskset.empty()) line.insert(line.end(), {"/usr/bin/taskset", "-c", taskset});
    line.emplace_back(ORVMARK_MPI);
    line.insert(line.end(), arguments.begin(), arguments.end());
    return program_harness::StartWithPipe(line, dir_);
  }

  std::unique_ptr<Started> Start(const std::vector<Ranks>& contexts, const std::string& program = ORVMARK_MPI,
                                 int graceSeconds = 0) {
    std::vector<std::string> line = Launcher(graceSeconds);
    for (size_t i = 0; i < contexts.size(); ++i) {
      if (i > 0) line.emplace_back(":");
      line.insert(line.end(), {"-np", std::to_string(contexts[i].count)});
      if (!contexts[i].environment.empty()) line.insert(line.end(), {"env", contexts[i].environment});
      line.push_back(contexts[i].program.empty() ? program : contexts[i].program);
      line.insert(line.end(), contexts[i].arguments.begin(), contexts[i].arguments.end());
    }
    return program_harness::StartWithPipe(line, dir_);
  }

  Ended Run(const std::vector<Ranks>& contexts, const std::string& program = ORVMARK_MPI) {
    std::unique_ptr<Started> started = Start(contexts, program);
    if (!started || !started->spawned()) return {};
    return started->Wait(Limit);
  }

  // Three ranks alike.
  Ended RunThree(const std::vector<std::string>& arguments) { return Run({{3, "", arguments}}); }

  std::filesystem::path Work(const std::string& name) const { return directory_.Work(name); }

  program_harness::TestDirectory directory_{"orvmark-mpi-test-"};
  std::filesystem::path dir_ = directory_.Root();
};

// The check of orvmark-mpi's results against docs/result-format.md: each
// rank's own result stands whole in the cluster's, as orvmark writes it.
result_format::FormatCheck ClusterFormatCheck() {
  result_format::FormatCheck check(result_format::ReadTables(ReadFile(RESULT_FORMAT)));
  check.ResultInside("orvmark-mpi run.ranks_slowest_first[]", "run");
  check.ResultInside("orvmark-mpi stress.ranks_by_number[]", "stress");
  return check;
}

// The lines of standard error that are not empty.
std::vector<std::string> ErrorLines(const Ended& r) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(r.err)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

TEST_F(ClusterRuns, ValidRunCountsThreeTimesOneMachineAndTellsEveryRankSlowestFirst) {
  const Ended r = RunThree({"run", "--threads", "2", "--runs", "2", "--passes", "1", "--json", "cluster.json"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const json j = json::parse(ReadFile(Work("cluster.json")));
  EXPECT_EQ(j["program"], "orvmark-mpi");
  EXPECT_EQ(j["format"], 2);
  EXPECT_EQ(j["command"], "run");
  EXPECT_EQ(j["ranks"], 3);
  EXPECT_EQ(j["valid"], true);
  const json& ranks = j["ranks_slowest_first"];
  ASSERT_EQ(ranks.size(), 3u);
  const std::string kernel = ranks[0]["kernel"];

  // Each run: three single-machine passes, over the longest rank's time, and
  // the ranks' own figures of that run added up.
  ASSERT_EQ(j["runs"].size(), 2u);
  std::vector<double> clusterSpeeds;
  for (size_t run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const json& c = j["runs"][run];
    EXPECT_EQ(c["iterations"].get<uint64_t>(), 3 * PassTotal(kernel));
    EXPECT_EQ(c["valid"], true);
    const double seconds = c["seconds"];
    EXPECT_NEAR(c["million_iterations_per_second"].get<double>(), 3.0 * PassTotal(kernel) / seconds * 1e-6, 1e-6);
    clusterSpeeds.push_back(c["million_iterations_per_second"]);
    double sum = 0;
    double longestOwn = 0;
    for (const json& rank : ranks) {
      sum += rank["runs"][run]["million_iterations_per_second"].get<double>();
      longestOwn = std::max(longestOwn, rank["runs"][run]["seconds"].get<double>());
    }
    EXPECT_NEAR(c["sum_of_rank_figures"].get<double>(), sum, 1e-6 * sum);
    // The cluster's time runs from the common start to the last rank's last
    // scene: no shorter than any rank's own timed span.
    EXPECT_GE(seconds, longestOwn * 0.999);
  }
  EXPECT_DOUBLE_EQ(j["median_million_iterations_per_second"].get<double>(),
                   (clusterSpeeds[0] + clusterSpeeds[1]) / 2);

  // Every rank once, slowest first, each over the slowest's speed.
  std::set<int> seen;
  double previous = 0;
  const double slowest = ranks[0]["median_million_iterations_per_second"];
  for (const json& rank : ranks) {
    seen.insert(rank["rank"].get<int>());
    const double speed = rank["median_million_iterations_per_second"];
    EXPECT_GE(speed, previous);
    previous = speed;
    EXPECT_NEAR(rank["of_slowest"].get<double>(), speed / slowest, 1e-9);
    EXPECT_EQ(rank["threads"], 2);
    EXPECT_EQ(rank["valid"], true);
    // The warm-up pass of the default ran, and is in no count.
    EXPECT_EQ(rank["warmup_passes"], 1);
    EXPECT_EQ(rank["iterations"].get<uint64_t>(), PassTotal(kernel));
    EXPECT_EQ(rank["host"], HostName());
    // Its machine as orvmark tells its own: the brand, its processors, the clock of the first.
    EXPECT_EQ(rank["machine"]["brand"], rank["processor"]);
    EXPECT_EQ(rank["machine"]["processors_allowed"], AllowedProcessors());
    EXPECT_GT(rank["machine"]["measured_mhz_before"].get<double>(), 0);
    EXPECT_GT(rank["machine"]["measured_mhz_after"].get<double>(), 0);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));

  // The report: the runs, the median, and the table in the JSON's order.
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(^orvmark-mpi \d+\.\d+: 3 ranks, 2 runs of 1 pass of the )"
                                                  R"(eight scenes on every rank, after 1 untimed pass\n)")))
      << r.out;
  // Under it, where each rank runs: unbound, on every processor of this test's mask.
  std::string placements;
  for (int rank = 0; rank < 3; ++rank) placements += PlacementLine(rank, AffinityOfThisTest(), 2);
  EXPECT_NE(r.out.find(" untimed pass\n" + placements + "run 1: "), std::string::npos) << r.out;
  const std::string number = R"(\d+\.\d)";
  EXPECT_TRUE(std::regex_search(r.out, std::regex("run 1: " + number + " M iterations/s for the cluster \\(" +
                                                  R"((2,996,772,075|2,996,771,820))" + " iterations in ")))
      << r.out;
  std::smatch table;
  ASSERT_TRUE(std::regex_search(r.out, table, std::regex(R"(Ranks, slowest first:\n +rank +host +processor +kernel +)"
                                                         R"(threads +M iterations/s +of slowest +valid\n((.*\n){3}))")))
      << r.out;
  const std::vector<std::string> rows = Lines(table[1]);
  for (size_t i = 0; i < 3; ++i) {
    const std::string rank = std::to_string(ranks[i]["rank"].get<int>());
    EXPECT_TRUE(std::regex_match(rows[i], std::regex(" +" + rank + " +" + HostName() + " +.+ +" + kernel + " +2 +" +
                                                     number + " +" + number + "% +yes")))
        << rows[i];
  }
  EXPECT_NE(r.out.find("Result:   every count exact on every rank\n"), std::string::npos) << r.out;
  EXPECT_TRUE(ErrorLines(r).empty()) << r.err;

  // orvmark compare reads it: the cluster's figures, compared as a run's.
  const Ended compared = program_harness::Run({ORVMARK, "compare", "cluster.json", "cluster.json"}, dir_);
  ASSERT_EQ(compared.exitCode, 0) << compared.err;
  EXPECT_TRUE(std::regex_search(compared.out, std::regex("   machine:   3 ranks on 1 host: .+\n"
                                                         "   measured:  orvmark-mpi [0-9.]+ run, " + kernel +
                                                         " kernel, 3 ranks of 6 threads, 1 pass a speed\n"
                                                         "   speeds:    2 runs: median " + number + ", ")))
      << compared.out;
  char median[32];
  std::snprintf(median, sizeof median, "median %.1f,", j["median_million_iterations_per_second"].get<double>());
  EXPECT_NE(compared.out.find(median), std::string::npos) << compared.out;
  EXPECT_NE(compared.out.find("   ratio:     1.000 of the first (medians 1.000)"), std::string::npos) << compared.out;
}

// Run 1, pass 1, scene 3, row 100, column 5 made wrong by one, on rank 2 alone.
const char* const FaultOnRankTwo = "ORVMARK_PLANTED_FAULT=1 1 3 100 5";

TEST_F(ClusterRuns, WrongCountOnRankTwoIsNamedByItsHostAndProcessorAndEveryRankEndsWithOne) {
  const std::vector<std::string> run = {"run",      "--threads", "2",      "--runs", "1", "--passes",
                                       "1",        "--warmup",  "0",      "--json", "c.json"};
  const Ended r = Run({{2, "", run}, {1, FaultOnRankTwo, run}}, ORVMARK_MPI_WITH_FAULT);
  ASSERT_EQ(r.exitCode, 1) << r.out << r.err;
  const json j = json::parse(ReadFile(Work("c.json")));
  EXPECT_EQ(j["valid"], false);
  EXPECT_EQ(j["runs"][0]["valid"], false);
  std::string processor;
  for (const json& rank : j["ranks_slowest_first"]) {
    EXPECT_EQ(rank["valid"], rank["rank"] != 2) << rank["rank"];
    if (rank["rank"] == 2) processor = rank["machine"]["brand"];
  }
  std::smatch line;
  ASSERT_TRUE(std::regex_search(r.out, line, std::regex("wrong count on rank 2 on " + HostName() +
                                                        R"( \((.+)\): pass 1, scene 3: expected 84,948,708, got (\S+)\n)")))
      << r.out;
  EXPECT_EQ(line[1], processor);
  EXPECT_NE(line[2], "84,948,708");
  EXPECT_EQ(r.out.find("wrong count on rank 0"), std::string::npos);
  EXPECT_EQ(r.out.find("wrong count on rank 1"), std::string::npos);
  EXPECT_NE(r.out.find("Result:   WRONG COUNTS\n"), std::string::npos) << r.out;

  // The result as documented, the ranks' wrong sums included; and the check
  // looks into every rank's own result.
  result_format::FormatCheck check = ClusterFormatCheck();
  EXPECT_EQ(result_format::Joined(check.ProblemsOf(j, "orvmark-mpi run")), "");
  EXPECT_EQ(result_format::Joined(check.Unreached("orvmark-mpi run")), "");
  struct Case {
    const char* what;
    void (*change)(json&);
    const char* problem;
  };
  const Case cases[] = {
      {"a rank without its host", [](json& d) { d["ranks_slowest_first"][1].erase("host"); },
       "orvmark-mpi run.ranks_slowest_first[] > run.host is documented but not written"},
      {"a key too many in a rank's machine", [](json& d) { d["ranks_slowest_first"][2]["machine"]["frequency"] = 1; },
       "orvmark-mpi run.ranks_slowest_first[] > run.machine.frequency is not documented"},
  };
  for (const Case& c : cases) {
    json changed = j;
    c.change(changed);
    EXPECT_EQ(check.ProblemsOf(changed, "orvmark-mpi run"), std::vector<std::string>{c.problem}) << c.what;
  }
}

TEST_F(ClusterRuns, StressTellsRankTwosWrongSceneWhileTheTestGoesOnAndListsEveryNode) {
  // The fault is in the first pass; on two loaded processors a pass of the
  // three ranks' six workers takes a few seconds.
  const std::vector<std::string> stress = {"stress", "--duration", "8s", "--threads", "2", "--json", "s.json"};
  std::unique_ptr<Started> started = Start({{2, "", stress}, {1, FaultOnRankTwo, stress}}, ORVMARK_MPI_WITH_FAULT);
  ASSERT_TRUE(started && started->spawned());
  // Told by rank 0 as it happens: the test has seconds to go when the line comes.
  ASSERT_TRUE(started->WaitForLineStarting("rank 2 on ", Limit));
  const auto toldAt = std::chrono::steady_clock::now();
  const Ended r = started->Wait(Limit);
  EXPECT_GT(std::chrono::steady_clock::now() - toldAt, std::chrono::seconds(1));
  ASSERT_EQ(r.exitCode, 1) << r.out << r.err;

  const json j = json::parse(ReadFile(Work("s.json")));
  EXPECT_EQ(j["valid"], false);
  EXPECT_EQ(j["errors"], 1);
  ASSERT_EQ(j["mismatches"].size(), 1u);
  const json& wrong = j["mismatches"][0];
  EXPECT_EQ(wrong["rank"], 2);
  EXPECT_EQ(wrong["host"], HostName());
  EXPECT_EQ(wrong["mismatch"]["pass"], 1);
  EXPECT_EQ(wrong["mismatch"]["scene"], 3);
  EXPECT_EQ(wrong["mismatch"]["expected"], scene_sums::ProductRule[3]);
  ASSERT_EQ(wrong["mismatch"]["rows"].size(), 1u);
  EXPECT_EQ(wrong["mismatch"]["rows"][0]["row"], 100);
  // The line on standard error: rank, host, processor, pass, scene, and the
  // logical processor that computed the wrong row, as orvmark stress names it.
  const std::string processor = wrong["processor"];
  EXPECT_NE(r.err.find("rank 2 on " + HostName() + " (" + processor + "): wrong count: pass 1, scene 3: expected " +
                       std::to_string(scene_sums::ProductRule[3]) + ", got "),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(; row 100 on processor \d+ \(expected \d+, got \d+\))"))) << r.err;

  // The summary: every node with its passes and errors; the ranks counted
  // as run counts them, their results by number.
  EXPECT_EQ(j["format"], 2);
  EXPECT_EQ(j["ranks"], 3);
  ASSERT_EQ(j["ranks_by_number"].size(), 3u);
  int passes = 0;
  for (int rank = 0; rank < 3; ++rank) {
    const json& node = j["ranks_by_number"][static_cast<size_t>(rank)];
    EXPECT_EQ(node["rank"], rank);
    EXPECT_EQ(node["errors"], rank == 2 ? 1 : 0);
    passes += node["passes"].get<int>();
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex(" +" + std::to_string(rank) + " +" + HostName() + " +.+ +2 +" +
                          std::to_string(node["passes"].get<int>()) + " +" + (rank == 2 ? "1" : "0") + " +(\\d+\\.\\d|-)\n")))
        << r.out;
  }
  EXPECT_EQ(j["passes"], passes);
  EXPECT_NE(r.out.find("Errors:     1 wrong scene on 1 rank\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Result:     WRONG COUNTS\n"), std::string::npos) << r.out;

  // The result as documented, the wrong scene's rows included.
  result_format::FormatCheck check = ClusterFormatCheck();
  EXPECT_EQ(result_format::Joined(check.ProblemsOf(j, "orvmark-mpi stress")), "");
  EXPECT_EQ(result_format::Joined(check.Unreached("orvmark-mpi stress")), "");
}

// Help and the version come once, from rank 0, and every rank ends with 0.
TEST_F(ClusterRuns, HelpAndVersionComeOnceFromRankZero) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;  // the whole of standard output
  };
  const std::vector<Case> cases = {
      {{"--version"}, R"(orvmark-mpi \d+\.\d+\n)"},
      {{"--help"}, R"(orvmark-mpi: .*\nUsage: orvmark-mpi \[OPTIONS\] SUBCOMMAND\n(.*\n)*)"},
      {{"stress", "--help"}, R"(the stability test .*\nUsage: orvmark-mpi stress \[OPTIONS\]\n(.*\n)*)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const Ended r = RunThree(c.arguments);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << r.out;
    // Once: the first line of the text stands in it once.
    const std::string first = r.out.substr(0, r.out.find('\n') + 1);
    EXPECT_EQ(r.out.find(first, 1), std::string::npos) << r.out;
    EXPECT_TRUE(ErrorLines(r).empty()) << r.err;
  }
}

// Bad input on every rank, and on one rank only, and ranks given different
// work: one line from rank 0, every rank ends with 2, no rank waits for ever.
TEST_F(ClusterRuns, BadInputOnAnyRankEndsEveryRankWithTwoAndOneLine) {
  const std::vector<std::string> good = {"run", "--threads", "1", "--runs", "1", "--passes", "1"};
  const std::string host = HostName();
  struct Case {
    const char* what;
    std::vector<Ranks> contexts;
    std::string line;  // the one line on standard error
  };
  const std::vector<Case> cases = {
      // A count out of range, on every rank: told without a rank.
      {"every rank", {{3, "", {"run", "--passes", "0"}}}, "orvmark-mpi: --passes: 0 is not from 1 to 100000"},
      // No command at all.
      {"no command", {{3, "", {"--threads", "2"}}}, "orvmark-mpi: A subcommand is required"},
      // A kernel the program does not know, on rank 2 alone: named with its rank and host.
      {"rank 2 alone",
       {{2, "", good}, {1, "", {"run", "--kernel", "nosuch"}}},
       "orvmark-mpi: rank 2 on " + host + ": --kernel: nosuch not in \\{.*\\}"},
      // A JSON file that cannot be written is rank 0's alone to refuse.
      {"rank 0's file", {{3, "", {"run", "--json", "no/such/dir/c.json"}}}, "orvmark-mpi: rank 0 on " + host + ": .*"},
      // A stress duration that is no duration, on ranks 1 and 2.
      {"ranks 1 and 2",
       {{1, "", {"stress", "--duration", "10s"}}, {2, "", {"stress", "--duration", "10"}}},
       "orvmark-mpi: rank 1 on " + host + ": --duration: .* \\(and 1 more rank\\)"},
      // Good input, but not the same work on every rank: refused before any
      // of it (a time-out of its own keeps a rank waiting at a meeting the
      // others never reach from holding the test).
      {"other passes",
       {{1, "", {"run", "--threads", "1", "--passes", "2"}}, {2, "", {"run", "--threads", "1", "--passes", "3"}}},
       "orvmark-mpi: not the same work on every rank: ranks 1-2 have --passes 3 where rank 0 has --passes 2"},
      {"other runs",
       {{2, "", {"run", "--threads", "1", "--runs", "2", "--passes", "1", "--timeout", "5s"}},
        {1, "", {"run", "--threads", "1", "--runs", "3", "--passes", "1", "--timeout", "5s"}}},
       "orvmark-mpi: not the same work on every rank: rank 2 has --runs 3 where rank 0 has --runs 2"},
      {"run beside stress",
       {{1, "", {"run", "--threads", "1", "--timeout", "5s"}},
        {2, "", {"stress", "--threads", "1", "--duration", "5s", "--timeout", "5s"}}},
       "orvmark-mpi: not the same work on every rank: ranks 1-2 have stress where rank 0 has run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ended r = Run(c.contexts);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    const std::vector<std::string> lines = ErrorLines(r);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.line))) << lines[0];
  }
}

// A rank that does not reach a meeting in time, here one stopped (SIGSTOP)
// once the run has begun, every rank given the same work: the rank that gave
// up names the meeting and ends the job (rank 0 waits at the start of the
// run or for its figures; another rank, its figures sent, at the check of the
// counts that follows). A rank killed in its run: mpirun ends the job. Either
// way no rank waits for ever, and no result is claimed.
TEST_F(ClusterRuns, RankLaggingPastTheTimeOutOrKilledEndsTheJob) {
  // Every rank meets the others three times before the run (the check of
  // the command line, of the work, the run's start): well within the
  // time-out even on two loaded processors. Ten passes take seconds, time
  // for the stop to come within the run; the report on standard error
  // (the JSON, which no rank gets to, on standard output).
  const std::vector<std::string> work = {"run",       "--threads", "1",        "--runs", "1", "--passes", "10",
                                         "--timeout", "4s",        "--warmup", "0",      "--json", "-"};
  // The lagging rank writes its process id, then becomes the program.
  std::vector<std::string> lagging = {"-c", "echo $$ > lagging.pid && exec \"$0\" \"$@\"", ORVMARK_MPI};
  lagging.insert(lagging.end(), work.begin(), work.end());
  // coreutils' timeout starts its rank as its child and kills it after a second.
  std::vector<std::string> killed = {"-s", "KILL", "1", ORVMARK_MPI};
  killed.insert(killed.end(), work.begin(), work.end());
  struct Case {
    const char* what;
    std::vector<Ranks> contexts;
    bool stopLagging;  // stop the rank of lagging.pid once rank 0's report has begun
    int exitCode;
    std::string line;  // on standard error, or "" for none asked
  };
  const std::vector<Case> cases = {
      {"lagging", {{2, "", work}, {1, "", lagging, "/bin/sh"}}, true, 2,
       "orvmark-mpi: rank [01] on " + HostName() +
           ": the other ranks did not reach (the ranks' processors|the start of run 1|the end of run 1|the check of "
           "every rank's counts) within 4 s; ending the job\n"},
      {"killed", {{2, "", work}, {1, "", killed, "/usr/bin/timeout"}}, false, 128 + SIGKILL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Started> started = Start(c.contexts);
    ASSERT_TRUE(started && started->spawned());
    pid_t stopped = 0;
    if (c.stopLagging) {
      // Rank 0's header comes after every rank has joined the job.
      ASSERT_TRUE(started->WaitForLineStarting("orvmark-mpi ", Limit));
      stopped = static_cast<pid_t>(std::stol(ReadFile(Work("lagging.pid"))));
      ASSERT_GT(stopped, 0);
      kill(stopped, SIGSTOP);
    }
    const Ended r = started->Wait(Limit);
    // Should the job outlive the test's limit, the stopped rank goes on (to end by itself).
    if (stopped > 0) kill(stopped, SIGCONT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    if (!c.line.empty()) {
      EXPECT_TRUE(std::regex_search(r.err, std::regex(c.line))) << r.err;
    }
    EXPECT_EQ(r.err.find("Result:"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A rank's own exit code after a stop signal, seen where nothing stands
// between: a singleton stress test, ended by each signal it stops for, ends
// with 128 and the signal's number, as orvmark stress does, and says which
// and how long it ran.
TEST_F(ClusterRuns, SingletonStressStoppedByASignalEndsWithThatSignalsCode) {
  struct Case {
    int signal;
    const char* name;
    int exitCode;
  };
  const Case cases[] = {{SIGTERM, "SIGTERM", 143}, {SIGINT, "SIGINT", 130}, {SIGHUP, "SIGHUP", 129}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Started> started = StartSingleton({"stress", "--duration", "1m", "--threads", "2", "--json", "s.json"});
    ASSERT_TRUE(started && started->spawned());
    ASSERT_TRUE(started->WaitForLineStarting("stress ", Limit));
    started->Signal(c.signal);
    const Ended r = started->Wait(Limit);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    // Stopped soon after its start: the time run, no longer than the test has waited, of the minute asked for.
    std::smatch head;
    ASSERT_TRUE(std::regex_search(r.out, head, std::regex(R"(\nStress test on 1 rank, 0:(\d\d) of 1:00, stopped by )" +
                                                          std::string(c.name) + "\n")))
        << r.out;
    EXPECT_LE(std::chrono::seconds(std::stoi(head[1])), std::chrono::steady_clock::now() - start) << head[0];
    EXPECT_EQ(json::parse(ReadFile(Work("s.json")))["stopped_by"], c.name);
  }
}

// The processors a rank names under the header are its affinity mask: a
// singleton started under taskset on two of this test's processors, apart
// where the test has processors apart, names those two.
TEST_F(ClusterRuns, SingletonNamesTheProcessorsOfItsAffinityMask) {
  const std::vector<int> mine = AffinityOfThisTest();
  if (mine.size() < 2) GTEST_SKIP() << "one processor: no two to choose";
  const std::vector<int> chosen = {mine.front(), mine.back()};
  const std::string taskset = std::to_string(chosen[0]) + "," + std::to_string(chosen[1]);
  const std::vector<std::vector<std::string>> commands = {
      {"run", "--threads", "2", "--runs", "1", "--passes", "1", "--warmup", "0"},
      {"stress", "--threads", "2", "--duration", "1s"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    std::unique_ptr<Started> started = StartSingleton(command, taskset);
    ASSERT_TRUE(started && started->spawned());
    const Ended r = started->Wait(Limit);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    // After the header's line (run) or lines (stress, with its duration).
    const size_t at = command[0] == "run" ? 1 : 2;
    EXPECT_EQ(lines[at] + "\n", PlacementLine(0, chosen, 2)) << r.out;
  }
}

// mpirun 4.1 passes SIGINT on to the ranks as SIGTERM (after its grace, as
// odls_base_sigkill_timeout says): every rank stops after its scene, rank 0
// writes the summary and the JSON.
TEST_F(ClusterRuns, SigintToMpirunStopsEveryRankWithTheSummary) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<Started> started =
      Start({{3, "", {"stress", "--duration", "10m", "--threads", "2", "--json", "s.json"}}}, ORVMARK_MPI, 5);
  ASSERT_TRUE(started && started->spawned());
  ASSERT_TRUE(started->WaitForLineStarting("stress ", Limit));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  started->Signal(SIGINT);
  const Ended r = started->Wait(Limit);
  const auto ran = std::chrono::steady_clock::now() - start;
  EXPECT_NE(r.exitCode, -1) << "mpirun ended by a signal";
  // The time the ranks ran, no longer than the test has waited, of the ten minutes asked for.
  std::smatch head;
  ASSERT_TRUE(std::regex_search(r.out, head, std::regex(R"(\nStress test on 3 ranks, (\d+):(\d\d) of 10:00, stopped by SIGTERM\n)")))
      << r.out << r.err;
  EXPECT_LE(std::chrono::seconds(std::stoi(head[1]) * 60 + std::stoi(head[2])), ran) << head[0];
  EXPECT_NE(r.out.find("Result:     every count exact on every rank\n"), std::string::npos) << r.out;
  const json j = json::parse(ReadFile(Work("s.json")));
  EXPECT_EQ(j["stopped_by"], "SIGTERM");
  EXPECT_EQ(j["valid"], true);
  ASSERT_EQ(j["ranks_by_number"].size(), 3u);
  for (const json& node : j["ranks_by_number"]) EXPECT_EQ(node["stopped_by"], "SIGTERM") << node["rank"];
}

}  // namespace
}  // namespace orv
