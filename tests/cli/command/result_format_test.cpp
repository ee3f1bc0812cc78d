// Every result orvmark writes (run, stress, scaling), and a comparison of
// results, held against docs/result-format.md (tests/support/result_format_check.h
// says how). The runs carry a planted wrong count, so that the objects of
// wrong sums, scenes and rows are written too. orvmark-mpi's results are held
// against it by its own test, through its launcher.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_harness.h"
#include "tests/support/result_format_check.h"
#include "tests/support/text_files.h"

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
                           "scaling", "scaling.rows[]", "compare", "compare.results[]",
                           "compare.results[].against_first", "compare.results[].against_first.one_core",
                           "orvmark-mpi run", "orvmark-mpi stress"}) {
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
      // A wrong row laid at its processor (the widest kernel, so that a pass
      // ends well within the 3 s on a busy machine), and a scaling run's
      // wrong scene.
      {"stress", "stress --threads 2 --duration 3s", "1 1 7 1 300"},
      {"scaling", "scaling --kernel six-lane --passes 1 --warmup 0", "1 1 7 17 300"},
  };
  json twoFigures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const json result = RunForJson(c.arguments, std::string("ORVMARK_PLANTED_FAULT='") + c.fault + "'");
    EXPECT_EQ(result.value("command", ""), c.command);
    EXPECT_EQ(Joined(check.Problems(result, c.command)), "");
    if (twoFigures.is_null()) twoFigures = result;
  }

  // A comparison, of results made from the first run's: four runs of each
  // figure against four (a test and an interval), and two against four of
  // another kernel (none, and a warning).
  ASSERT_TRUE(twoFigures["one_core"].is_object());
  const auto withSpeeds = [&twoFigures](double scale, size_t runs, const char* kernel) {
    json result = twoFigures;
    result["kernel"] = kernel;
    for (json* figure : {&result, &result["one_core"]}) {
      const json run = (*figure)["runs"][0];
      (*figure)["runs"] = json::array();
      for (size_t i = 0; i < runs; ++i) {
        json copy = run;
        copy["million_iterations_per_second"] = scale * (1000.0 + 10.0 * static_cast<double>(i));
        (*figure)["runs"].push_back(copy);
      }
    }
    return result.dump();
  };
  std::ofstream(directory_.Work("a.json")) << withSpeeds(1.0, 4, "six-lane");
  std::ofstream(directory_.Work("b.json")) << withSpeeds(2.0, 4, "six-lane");
  std::ofstream(directory_.Work("c.json")) << withSpeeds(1.5, 2, "pair");
  const json comparison = RunForJson("compare a.json b.json c.json");
  EXPECT_EQ(comparison.value("command", ""), "compare");
  EXPECT_EQ(Joined(check.ProblemsOf(comparison, "compare")), "");
  // Written as numbers where there are enough runs, not only as null.
  const json& against = comparison["results"][1]["against_first"];
  for (const json* compared : {&against, &against["one_core"]}) {
    for (const char* key : {"ratio_low", "ratio_high", "interval_confidence", "u", "p_value"}) {
      EXPECT_TRUE((*compared)[key].is_number()) << key << ": " << *compared;
    }
  }
  EXPECT_FALSE(comparison["results"][2]["against_first"]["warnings"].empty());

  // Every table was held against a written object (orvmark-mpi's own by its test).
  EXPECT_EQ(Joined(check.UnreachedBut("orvmark-mpi ")), "");
}

}  // namespace
}  // namespace orv
