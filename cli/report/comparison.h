// orvmark compare: results read back from their JSON, each set against the
// first: the ratio of the speeds with its 95 % interval and the Mann-Whitney
// U test (cli/report/statistics.h), told as text, JSON, Markdown and CSV.
//
// The speeds compared are one figure a measurement: a run's runs; a stress
// test's complete passes; a scaling measurement's passes at its most threads
// (the row of every processor it could use). A run that holds its one-core
// figure as well (`one_core`) is compared on it too, where both have one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/report/statistics.h"

namespace orv::cli {

// Fewer runs a side and the test is not made.
inline constexpr int FewestRunsForTest = 3;

// What compare takes of a result.
struct ReadResult {
  std::string file;     // as named on the command line
  std::string command;  // "run", "stress" or "scaling"
  std::string version;  // of the orvmark that wrote it
  std::string kernel;
  std::string processor;  // the brand
  std::string machine;    // in one line
  int threads = 0;        // of the speeds compared
  int passesPerSpeed = 0;  // run: its passes; stress, scaling: 1
  bool valid = true;
  std::vector<double> speeds;
  std::vector<double> oneCoreSpeeds;  // empty: no one-core figure
};

// The result in a JSON text, or nothing with the reason in error: not JSON,
// not orvmark's, of another format, of no command compare reads, keys
// missing or of the wrong type, or no speed to compare.
std::optional<ReadResult> ReadResultText(const std::string& text, const std::string& file, std::string& error);

// One set of speeds against another.
struct SpeedComparison {
  double medianRatio = 1;  // the median's over the median's
  RatioEstimate ratio;
  std::optional<RankTest> test;  // none with fewer than FewestRunsForTest a side
  double smallestP = 1;          // the smallest p the sizes can give (exactly)
  int runs = 0;                  // of the other set
  int firstRuns = 0;             // of the first
  bool Significant() const { return test && test->p < SignificanceLevel; }
};
SpeedComparison CompareSpeeds(const std::vector<double>& first, const std::vector<double>& other);

// A result against the first: its speeds, its one-core speeds where both
// have them, and a warning for each way the two measured something else.
struct Comparison {
  SpeedComparison allCores;
  std::optional<SpeedComparison> oneCore;
  std::vector<std::string> warnings;
};
Comparison CompareResults(const ReadResult& first, const ReadResult& other);

// The report for people: each result with its machine and figures, and for
// every one after the first its comparison (comparisons[i - 1] of results[i]).
std::string ComparisonText(const std::vector<ReadResult>& results, const std::vector<Comparison>& comparisons,
                           const std::string& version);

// The same for scripts (docs/result-format.md) and as tables.
nlohmann::ordered_json ComparisonJson(const std::vector<ReadResult>& results,
                                      const std::vector<Comparison>& comparisons, const std::string& version);
std::string ComparisonCsv(const std::vector<ReadResult>& results, const std::vector<Comparison>& comparisons);
std::string ComparisonMarkdown(const std::vector<ReadResult>& results, const std::vector<Comparison>& comparisons,
                               const std::string& version);

}  // namespace orv::cli
