// What rank 0 of orvmark-mpi makes of the ranks' results, apart from MPI:
// the cluster's figure of a run, the ranks sorted slowest first, a rank's
// row read from its document, the line of a rank's processors, the tables,
// the stress summary's time, and a wrong scene told by rank, host and
// processor. Every expected value is worked out by hand.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "cli/cluster/cluster_report.h"
#include "tests/support/text_files.h"

namespace orv::cli {
namespace {

TEST(ClusterRun, IsEveryRanksIterationsOverTheLongestTimeWithTheOwnFiguresAdded) {
  struct Case {
    const char* what;
    std::vector<RankRunFigures> ranks;
    ClusterRunRecord expected;
  };
  const std::vector<Case> cases = {
      // 400 M iterations in the slower rank's 4 s: 100 M/s; the own figures 100 + 50.
      {"two ranks", {{2.0, 100.0, 200000000, 1}, {4.0, 50.0, 200000000, 1}}, {4.0, 400000000, 100.0, 150.0, true}},
      // The same figures, the slow rank first: the order does not matter.
      {"slow first", {{4.0, 50.0, 200000000, 1}, {2.0, 100.0, 200000000, 1}}, {4.0, 400000000, 100.0, 150.0, true}},
      // One wrong count makes the cluster's run invalid.
      {"one invalid", {{1.0, 10.0, 10000000, 1}, {1.0, 10.0, 10000000, 0}}, {1.0, 20000000, 20.0, 20.0, false}},
      // One rank: its own figure.
      {"one rank", {{0.5, 2000.0, 1000000000, 1}}, {0.5, 1000000000, 2000.0, 2000.0, true}},
      // No time measured: no figure, rather than a division by zero.
      {"no time", {{0.0, 0.0, 0, 1}}, {0.0, 0, 0.0, 0.0, true}},
      // No rank at all is no valid run.
      {"no ranks", {}, {0.0, 0, 0.0, 0.0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ClusterRunRecord run = ClusterRunOf(c.ranks);
    EXPECT_DOUBLE_EQ(run.seconds, c.expected.seconds);
    EXPECT_EQ(run.iterations, c.expected.iterations);
    EXPECT_DOUBLE_EQ(run.speed, c.expected.speed);
    EXPECT_DOUBLE_EQ(run.sumOfRankSpeeds, c.expected.sumOfRankSpeeds);
    EXPECT_EQ(run.valid, c.expected.valid);
  }
}

RankRow Row(int rank, double speed) {
  RankRow row;
  row.rank = rank;
  row.speed = speed;
  row.node.host = "n" + std::to_string(rank);
  return row;
}

TEST(ClusterRanks, SortSlowestFirstEachOverTheSlowest) {
  // Ranks 1 and 3 tie as the slowest and come in their numbers' order, not
  // in the order they were given.
  const std::vector<RankRow> sorted = SlowestFirst({Row(3, 100), Row(0, 300), Row(1, 100), Row(2, 200)});
  ASSERT_EQ(sorted.size(), 4u);
  const int ranks[] = {1, 3, 2, 0};
  const double over[] = {1.0, 1.0, 2.0, 3.0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sorted[i].rank, ranks[i]) << i;
    EXPECT_DOUBLE_EQ(sorted[i].ofSlowest, over[i]) << i;
  }
  EXPECT_TRUE(SlowestFirst({}).empty());
}

TEST(ClusterRanks, RowIsReadFromARunAndFromAStressDocument) {
  const auto run = nlohmann::ordered_json::parse(R"({
    "rank": 2, "host": "n2", "program": "orvmark", "processor": "CPU B", "command": "run", "kernel": "avx2",
    "machine": {"brand": "CPU B", "processors_allowed": 8}, "threads": 4, "valid": false,
    "median_million_iterations_per_second": 1234.5})");
  const RankRow r = RankRowOf(run);
  EXPECT_EQ(r.rank, 2);
  EXPECT_EQ(r.node.host, "n2");
  EXPECT_EQ(r.node.processor, "CPU B");
  EXPECT_EQ(r.kernel, "avx2");
  EXPECT_EQ(r.threads, 4);
  EXPECT_FALSE(r.valid);
  EXPECT_DOUBLE_EQ(r.speed, 1234.5);

  const auto stress = nlohmann::ordered_json::parse(R"({
    "rank": 1, "host": "n1", "program": "orvmark", "processor": "CPU A", "command": "stress", "kernel": "pair",
    "machine": {"brand": "CPU A", "processors_allowed": 2}, "threads": 2, "valid": true,
    "passes": 7, "errors": 0, "elapsed_seconds": 12.5,
    "min_million_iterations_per_second": 90.0, "median_million_iterations_per_second": 95.5,
    "max_million_iterations_per_second": 99.0})");
  const RankRow s = RankRowOf(stress);
  EXPECT_EQ(s.rank, 1);
  EXPECT_EQ(s.node.host, "n1");
  EXPECT_EQ(s.node.processor, "CPU A");
  EXPECT_EQ(s.passes, 7);
  EXPECT_EQ(s.errors, 0);
  EXPECT_DOUBLE_EQ(s.elapsedSeconds, 12.5);
  EXPECT_DOUBLE_EQ(s.speed, 95.5);
  // No complete pass: no speed.
  auto none = stress;
  for (const char* key : {"min_million_iterations_per_second", "median_million_iterations_per_second",
                          "max_million_iterations_per_second"}) {
    none[key] = nullptr;
  }
  EXPECT_DOUBLE_EQ(RankRowOf(none).speed, 0.0);
}

// A rank's document is its own result as orvmark writes it, its machine
// among its keys, with its rank and host in front; its row reads them back.
TEST(ClusterRanks, RankDocumentKeepsTheMachineOfItsResultBesideRankAndHost) {
  BenchmarkResult result;
  result.context.command = "run";
  result.context.processor = "CPU B";
  result.context.threads = 2;
  result.context.machine.brand = "CPU B";
  result.context.machine.processorsAllowed = 6;
  result.context.machine.measuredMhzBefore = 3000.0;
  RunRecord run;
  run.threads = 2;
  run.nanoseconds = 500000000;
  run.iterations = 1000000000;
  run.speed = 2000.0;
  result.runs.push_back(run);

  const nlohmann::ordered_json document = RankJson(2, "n2", result);
  std::vector<std::string> keys;
  for (auto it = document.begin(); it != document.end() && keys.size() < 3; ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"rank", "host", "program"}));
  EXPECT_EQ(document["machine"]["brand"], "CPU B");
  EXPECT_EQ(document["machine"]["processors_allowed"], 6);
  EXPECT_EQ(document["machine"]["measured_mhz_before"], 3000.0);

  const RankRow row = RankRowOf(nlohmann::ordered_json::parse(document.dump()));
  EXPECT_EQ(row.rank, 2);
  EXPECT_EQ(row.node.host, "n2");
  EXPECT_EQ(row.node.processor, "CPU B");
  EXPECT_DOUBLE_EQ(row.speed, 2000.0);
}

// The fields of a table's line, split where two blanks or more stand.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  const std::regex gap(R"(\s{2,})");
  for (std::sregex_token_iterator it(line.begin(), line.end(), gap, -1), end; it != end; ++it) {
    if (!it->str().empty()) fields.push_back(*it);
  }
  return fields;
}

TEST(ClusterRanks, TablesHaveAHeadAndALinePerRankInTheirOrder) {
  RankRow slow = Row(1, 100);
  slow.node.processor = "CPU A";
  slow.kernel = "avx512";
  slow.threads = 4;
  slow.valid = true;
  slow.ofSlowest = 1.0;
  slow.passes = 12;
  RankRow fast = Row(0, 250.04);
  fast.node.host = "a-much-longer-host";
  fast.node.processor = "CPU with a long brand string";
  fast.kernel = "pair";
  fast.threads = 16;
  fast.ofSlowest = 2.5004;
  fast.passes = 30;
  fast.errors = 2;

  const std::vector<std::string> run = test_text::Lines(RunTableText({slow, fast}));
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(Fields(run[0]), (std::vector<std::string>{" rank", "host", "processor", "kernel", "threads",
                                                       "M iterations/s", "of slowest", "valid"}));
  EXPECT_EQ(Fields(run[1]),
            (std::vector<std::string>{"1", "n1", "CPU A", "avx512", "4", "100.0", "100.0%", "yes"}));
  EXPECT_EQ(Fields(run[2]), (std::vector<std::string>{"0", "a-much-longer-host", "CPU with a long brand string",
                                                       "pair", "16", "250.0", "250.0%", "NO"}));
  // The columns line up: the processor starts where its heading does.
  EXPECT_EQ(run[1].find("CPU A"), run[0].find("processor"));
  EXPECT_EQ(run[2].find("CPU with"), run[0].find("processor"));

  RankRow noPass = Row(2, 0);
  noPass.node.processor = "CPU C";
  noPass.threads = 1;
  const std::vector<std::string> stress = test_text::Lines(StressTableText({slow, fast, noPass}));
  ASSERT_EQ(stress.size(), 4u);
  EXPECT_EQ(Fields(stress[0]),
            (std::vector<std::string>{" rank", "host", "processor", "threads", "passes", "errors", "M iterations/s"}));
  EXPECT_EQ(Fields(stress[2]), (std::vector<std::string>{"0", "a-much-longer-host", "CPU with a long brand string",
                                                          "16", "30", "2", "250.0"}));
  // A rank with no complete pass shows no speed.
  EXPECT_EQ(Fields(stress[3]), (std::vector<std::string>{"2", "n2", "CPU C", "1", "0", "0", "-"}));
}

// The line under the header that tells where a rank runs: its affinity
// mask in the list form of taskset -c, and its threads.
TEST(ClusterPlacement, NamesTheRanksProcessorsAsTasksetListsThem) {
  struct Case {
    std::vector<int> processors;
    int threads;
    const char* line;
  };
  const Case cases[] = {
      {{4, 5, 6, 7}, 4, "rank 2 on n2: processors 4-7 (4 threads)\n"},    // one run of four
      {{0, 2, 3, 9}, 2, "rank 2 on n2: processors 0,2-3,9 (2 threads)\n"},  // gaps; fewer threads than processors
      {{5}, 1, "rank 2 on n2: processor 5 (1 thread)\n"},                  // one alone
      {{}, 3, "rank 2 on n2: processors unknown (3 threads)\n"},           // no mask read: workers unbound
  };
  for (const Case& c : cases) EXPECT_EQ(RankPlacementText(2, "n2", c.processors, c.threads), c.line);
}

// The stress summary's first line: the time the longest rank ran, of the
// duration asked for, and the signal that stopped it.
TEST(ClusterStressSummary, TellsTheTimeRunOfTheDuration) {
  RankRow early = Row(0, 100);
  early.elapsedSeconds = 9.7;
  RankRow late = Row(1, 100);
  late.elapsedSeconds = 10.4;
  struct Case {
    const char* what;
    std::vector<RankRow> rows;
    int stopSignal;
    std::string first;
  };
  const std::vector<Case> cases = {
      // Stopped after ten seconds of a minute: the later rank's 10.4 s, in whole seconds.
      {"stopped", {early, late}, SIGTERM, "Stress test on 2 ranks, 0:10 of 1:00, stopped by SIGTERM"},
      // Run to its end: a rank ends the scene under way after the minute.
      {"to its end", {[] { RankRow r = Row(0, 100); r.elapsedSeconds = 60.9; return r; }()}, 0,
       "Stress test on 1 rank, 1:00 of 1:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = ClusterStressSummaryText(std::chrono::seconds(60), c.stopSignal, c.rows, 0, true);
    ASSERT_GE(test_text::Lines(text).size(), 2u) << text;
    EXPECT_EQ(test_text::Lines(text)[1], c.first) << text;
  }
}

TEST(ClusterWrongScene, TravelsAsJsonAndIsToldWithRankHostAndProcessor) {
  const NodeFacts node{"n17", "AMD EPYC 9654 96-Core Processor"};
  WrongScene m{3, 4, 471153019, 471153020, {{17, 5, 300000, 300001}}};
  // Through the text a rank sends, as rank 0 reads it back.
  const auto sent = nlohmann::ordered_json::parse(RankWrongSceneJson(2, node, m).dump());
  EXPECT_EQ(RankWrongSceneText(sent),
            "rank 2 on n17 (AMD EPYC 9654 96-Core Processor): wrong count: pass 3, scene 4: expected 471153019, "
            "got 471153020; row 17 on processor 5 (expected 300000, got 300001)");
  // A row whose processor is not known, and a scene with no row to blame.
  m.rows = {{0, -1, 10, 11}};
  EXPECT_EQ(RankWrongSceneText(nlohmann::ordered_json::parse(RankWrongSceneJson(0, node, m).dump())),
            "rank 0 on n17 (AMD EPYC 9654 96-Core Processor): wrong count: pass 3, scene 4: expected 471153019, "
            "got 471153020; row 0 on an unknown processor (expected 10, got 11)");
  m.rows.clear();
  EXPECT_EQ(RankWrongSceneText(nlohmann::ordered_json::parse(RankWrongSceneJson(1, node, m).dump())),
            "rank 1 on n17 (AMD EPYC 9654 96-Core Processor): wrong count: pass 3, scene 4: expected 471153019, "
            "got 471153020");
}

}  // namespace
}  // namespace orv::cli
