// Every result orvmark writes (run, stress, scaling), and a comparison of
// results, held against docs/result-format.md (tests/support/result_format_check.h
// says how). The runs carry a planted wrong count, so that the objects of
// wrong sums, scenes and rows are written too. orvmark-mpi's results are held
// against it by its own test, through its launcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
      {"a number in an array of integers", [](json& j) { j["machine"]["core_kinds"][0]["processors"] = {0, 0.5}; },
       "run.machine.core_kinds[].processors is [0,0.5], not array of integers"},
  };
  for (const Case& c : cases) {
    json changed = result;
    c.change(changed);
    EXPECT_EQ(check.Problems(changed, "run"), std::vector<std::string>{c.problem}) << c.what;
  }
}

// The figures a summary holds, worked out here from the speeds it sums up
// as the document defines them: the median (the mean of the middle two of
// an even count), the lowest, the highest, the spread (max - min) / median
// and the coefficient of variation, the sample standard deviation (n - 1)
// over the mean, both in per cent, 0 for one.
struct SummaryOfSpeeds {
  double median, min, max, spreadPercent, variationPercent;
};

SummaryOfSpeeds SummaryFromDefinitions(std::vector<double> speeds) {
  std::sort(speeds.begin(), speeds.end());
  const size_t n = speeds.size();
  SummaryOfSpeeds s{};
  s.median = n % 2 == 1 ? speeds[n / 2] : (speeds[n / 2 - 1] + speeds[n / 2]) / 2;
  s.min = speeds.front();
  s.max = speeds.back();
  s.spreadPercent = (s.max - s.min) / s.median * 100;
  double sum = 0;
  for (double v : speeds) sum += v;
  const double mean = sum / static_cast<double>(n);
  double squares = 0;
  for (double v : speeds) squares += (v - mean) * (v - mean);
  s.variationPercent = n > 1 ? std::sqrt(squares / static_cast<double>(n - 1)) / mean * 100 : 0;
  return s;
}

// The summary keys of `figure` held to the speeds of its runs[].
void ExpectSummaryOfItsRuns(const json& figure, const std::string& what) {
  SCOPED_TRACE(what);
  std::vector<double> speeds;
  for (const json& run : figure["runs"]) speeds.push_back(run["million_iterations_per_second"].get<double>());
  ASSERT_GE(speeds.size(), 4u);
  const SummaryOfSpeeds s = SummaryFromDefinitions(speeds);
  const auto near = [](const json& value, double expected) {
    return std::abs(value.get<double>() - expected) <= 1e-9 * std::max(1.0, std::abs(expected));
  };
  EXPECT_PRED2(near, figure["median_million_iterations_per_second"], s.median);
  EXPECT_PRED2(near, figure["min_million_iterations_per_second"], s.min);
  EXPECT_PRED2(near, figure["max_million_iterations_per_second"], s.max);
  EXPECT_PRED2(near, figure["spread_percent"], s.spreadPercent);
  EXPECT_PRED2(near, figure["variation_percent"], s.variationPercent);
}

// The summaries are of the runs they follow, both figures', and the figures
// made of them (all cores over one core, iterations per cycle) of them.
TEST_F(ResultFormat, SummariesAreOfTheRunsInTheSameResult) {
  const json result = RunForJson("--kernel six-lane --passes 1 --runs 4 --warmup 0");
  ASSERT_TRUE(result["one_core"].is_object()) << result;
  ExpectSummaryOfItsRuns(result, "every processor");
  ExpectSummaryOfItsRuns(result["one_core"], "one core");

  const double median = result["median_million_iterations_per_second"];
  const double oneCore = result["one_core"]["median_million_iterations_per_second"];
  EXPECT_NEAR(result["all_core_over_one_core"].get<double>(), median / oneCore, 1e-9 * median / oneCore);
  const json& machine = result["machine"];
  if (machine["measured_mhz_before"].is_number() && machine["measured_mhz_after"].is_number()) {
    const double mhz = (machine["measured_mhz_before"].get<double>() + machine["measured_mhz_after"].get<double>()) / 2;
    const double perCycle = median / result["logical_processors"].get<double>() / mhz;
    EXPECT_NEAR(result["iterations_per_cycle_per_processor"].get<double>(), perCycle, 1e-9 * perCycle);
    EXPECT_NEAR(result["one_core"]["iterations_per_cycle_per_processor"].get<double>(), oneCore / mhz,
                1e-9 * oneCore / mhz);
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
    // A stress test's summary is of its complete passes.
    if (result.value("command", "") == "stress" && !result["pass_speeds"].empty()) {
      const SummaryOfSpeeds passes = SummaryFromDefinitions(result["pass_speeds"].get<std::vector<double>>());
      EXPECT_DOUBLE_EQ(result["median_million_iterations_per_second"].get<double>(), passes.median);
      EXPECT_DOUBLE_EQ(result["min_million_iterations_per_second"].get<double>(), passes.min);
      EXPECT_DOUBLE_EQ(result["max_million_iterations_per_second"].get<double>(), passes.max);
    }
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
