// Every result orvmark writes (run, stress, scaling) held against
// docs/result-format.md (tests/cli/result_format_check.h says how). The runs
// carry a planted wrong count, so that the objects of wrong sums, scenes and
// rows are written too. orvmark-mpi's results are held against it by its
// own test, through its launcher.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/program_harness.h"
#include "tests/cli/result_format_check.h"
#include "tests/text_files.h"

namespace orv {
namespace {

using nlohmann::json;
using result_format::FormatCheck;
using result_format::Joined;
using result_format::ReadTables;
using result_format::Table;
using test_text::ReadFile;

// The context block's path.
constexpr const char* EveryResult = "*";

class ResultFormat : public testing::Test {
 protected:
  json RunForJson(const std::string& arguments, const std::string& environment = "") {
    const program_harness::Ended run = program_harness::RunInShell(
        "env " + environment + " " + ORVMARK_WITH_FAULT + " " + arguments + " --json -", directory_.Root());
    // Exit code 1: the planted count is wrong, and the result says so.
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << arguments << "\n" << run.err;
    EXPECT_TRUE(json::accept(run.out)) << arguments << "\n" << run.out.substr(0, 300);
    return json::accept(run.out) ? json::parse(run.out) : json();
  }

  program_harness::TestDirectory directory_{"orvmark-result-format-test-"};
};

TEST_F(ResultFormat, DocumentHasATableOfEveryCommandAndTheMachine) {
  const std::vector<Table> tables = ReadTables(ReadFile(RESULT_FORMAT));
  std::set<std::string> paths;
  for (const Table& table : tables) {
    EXPECT_FALSE(table.keys.empty()) << (table.paths.empty() ? "a table" : table.paths.front()) << " has no keys";
    paths.insert(table.paths.begin(), table.paths.end());
  }
  for (const char* path : {EveryResult, "machine", "machine.build", "run", "run.one_core", "run.runs[]", "stress",
                           "scaling", "scaling.rows[]", "orvmark-mpi run", "orvmark-mpi stress"}) {
    EXPECT_TRUE(paths.count(path)) << path;
  }
}

// The check itself: a key too many, one missing and a wrong type are found.
TEST_F(ResultFormat, CheckFindsAnUndocumentedKeyAMissingOneAndAWrongType) {
  FormatCheck check(ReadTables(ReadFile(RESULT_FORMAT)));
  json result = RunForJson("--kernel six-lane --threads 1 --passes 1 --runs 1 --warmup 0");
  ASSERT_EQ(check.Problems(result, "run"), std::vector<std::string>{});
  struct Case {
    const char* what;
    void (*change)(json&);
    const char* problem;
  };
  const Case cases[] = {
      {"a key too many", [](json& j) { j["machine"]["frequency"] = 1; }, "run.machine.frequency is not documented"},
      {"a key missing", [](json& j) { j["runs"][0].erase("nanoseconds"); },
       "run.runs[].nanoseconds is documented but not written"},
      {"a number for an integer", [](json& j) { j["machine"]["processors_allowed"] = 1.5; },
       "run.machine.processors_allowed is 1.5, not integer"},
      {"null where none may be", [](json& j) { j["machine"]["build"]["compiler"] = nullptr; },
       "run.machine.build.compiler is null, not string"},
  };
  for (const Case& c : cases) {
    json changed = result;
    c.change(changed);
    EXPECT_EQ(check.Problems(changed, "run"), std::vector<std::string>{c.problem}) << c.what;
  }
}

TEST_F(ResultFormat, EveryResultWrittenIsAsDocumented) {
  FormatCheck check(ReadTables(ReadFile(RESULT_FORMAT)));
  struct Case {
    const char* command;
    const char* arguments;
    const char* fault;  // RUN PASS SCENE ROW COLUMN
  };
  const Case cases[] = {
      // Both figures, the first run's count wrong; then one figure, the
      // one-core run's count wrong (runs after every processor's count on).
      {"run", "--kernel six-lane --passes 1 --runs 1 --warmup 0", "1 1 5 300 7"},
      {"run", "--kernel six-lane --passes 1 --runs 1", "2 1 5 300 7"},
      {"run", "--kernel six-lane --threads 2 --passes 1 --runs 1", "1 1 5 300 7"},
      // A wrong row laid at its processor, and a scaling run's wrong scene.
      {"stress", "stress --kernel six-lane --threads 2 --duration 3s", "1 1 7 1 300"},
      {"scaling", "scaling --kernel six-lane --passes 1 --warmup 0", "1 1 7 17 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const json result = RunForJson(c.arguments, std::string("ORVMARK_PLANTED_FAULT='") + c.fault + "'");
    EXPECT_EQ(result.value("command", ""), c.command);
    EXPECT_EQ(Joined(check.Problems(result, c.command)), "");
  }
  // Every table was held against a written object (orvmark-mpi's own by its test).
  EXPECT_EQ(Joined(check.UnreachedBut("orvmark-mpi ")), "");
}

}  // namespace
}  // namespace orv
