// What the ranks of orvmark-mpi must agree on before any work, apart from
// MPI: each rank's command line read as its work, and the line rank 0 writes
// of the ranks whose work is not rank 0's. Every expected line is written by
// hand from the rule: the ranks that differ, each group with its words and
// rank 0's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cluster/cluster_commands.h"
#include "cli/cluster/cluster_options.h"

namespace orv::cli {
namespace {

// A rank's work from its command line, as orvmark-mpi reads it.
ClusterWork WorkOfLine(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"orvmark-mpi"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  const ClusterCommandLine parsed = ParseClusterCommandLine(static_cast<int>(argv.size()), argv.data(), "0.0");
  EXPECT_NE(parsed.exitCode, std::optional<int>(2)) << parsed.error;
  return WorkOf(parsed);
}

std::string DisagreementOf(const std::vector<std::vector<std::string>>& lines) {
  std::vector<ClusterWork> ranks;
  for (const auto& line : lines) ranks.push_back(WorkOfLine(line));
  return WorkDisagreementText(ranks);
}

TEST(ClusterWorkAgreement, NamesTheRanksThatDifferFromRankZeroAndInWhat) {
  using Line = std::vector<std::string>;
  const Line run = {"run", "--passes", "2"};
  const Line morePasses = {"run", "--passes", "3"};
  const std::string head = "not the same work on every rank: ";
  struct Case {
    const char* what;
    std::vector<Line> ranks;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"one rank", {run}, ""},
      {"every rank alike", {run, run, run}, ""},
      // The threads, the JSON file and the time-out may differ; auto is auto on every rank.
      {"what may differ",
       {{"run", "--passes", "2", "--threads", "2", "--json", "c.json"},
        {"run", "--passes", "2", "--threads", "8", "--timeout", "30s", "--kernel", "auto"}},
       ""},
      // The reproduction: rank 0 two passes, ranks 1 and 2 three.
      {"passes", {run, morePasses, morePasses}, head + "ranks 1-2 have --passes 3 where rank 0 has --passes 2"},
      {"runs",
       {{"run", "--runs", "2"}, {"run", "--runs", "3"}},
       head + "rank 1 has --runs 3 where rank 0 has --runs 2"},
      {"warm-up", {{"run"}, {"run", "--warmup", "0"}}, head + "rank 1 has --warmup 0 where rank 0 has --warmup 1"},
      {"kernel",
       {{"run"}, {"run", "--kernel", "portable"}},
       head + "rank 1 has --kernel portable where rank 0 has --kernel auto"},
      // Only the words that differ, in the command line's order.
      {"two at once",
       {run, {"run", "--passes", "5", "--runs", "4"}},
       head + "rank 1 has --runs 4 --passes 5 where rank 0 has --runs 3 --passes 2"},
      {"duration",
       {{"stress", "--duration", "90s"}, {"stress", "--duration", "1h"}, {"stress", "--duration", "1m30s"}},
       head + "rank 1 has --duration 1h where rank 0 has --duration 1m30s"},
      // Another command: the command alone, whatever its options.
      {"run beside stress", {run, {"stress"}}, head + "rank 1 has stress where rank 0 has run"},
      {"help beside run", {run, {"--help"}}, head + "rank 1 has --help or --version where rank 0 has run"},
      // Ranks of one difference together, the groups in the order of their first rank.
      {"two groups",
       {run, morePasses, {"stress"}, morePasses, run},
       head + "ranks 1,3 have --passes 3 where rank 0 has --passes 2; rank 2 has stress where rank 0 has run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DisagreementOf(c.ranks), c.line);
  }
}

TEST(ClusterWorkAgreement, TellsFourDifferencesAndCountsTheRanksOfTheRest) {
  std::vector<std::vector<std::string>> lines;
  for (const char* passes : {"1", "2", "3", "4", "5", "6", "6"}) lines.push_back({"run", "--passes", passes});
  EXPECT_EQ(DisagreementOf(lines),
            "not the same work on every rank: rank 1 has --passes 2 where rank 0 has --passes 1; rank 2 has --passes 3 "
            "where rank 0 has --passes 1; rank 3 has --passes 4 where rank 0 has --passes 1; rank 4 has --passes 5 "
            "where rank 0 has --passes 1; 2 more ranks differ");
}

}  // namespace
}  // namespace orv::cli
