// orvmark compare: results read back from their JSON, each set against the
// first: the ratio of the speeds with its 95 % interval and the Mann-Whitney
// U test (cli/engine/statistics.h), told as text, JSON, Markdown and CSV.
//
// The speeds compared are one figure a measurement: a run's runs; a stress
// test's complete passes; a scaling measurement's passes at its most threads
// (the row of every processor it could use); an orvmark-mpi run's runs (the
// cluster's figure of each). A run that holds its one-core
// figure as well (`one_core`) is compared on it too, where both have one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/engine/statistics.h"
#include "cli/report/result_reader.h"

namespace orv::cli {

// Fewer runs a side and the test is not made.
inline constexpr int FewestRunsForTest = 3;

// What may tell why two results differ, noted where it is this large: the
// clocks measured this far apart (in per cent of the first's; the clock
// moves the speed with it), and a coefficient of variation at least this
// many times the other's and at least the least noted (a set of speeds that
// scatters: a machine busy with something else, a clock that changed).
inline constexpr double ClocksApartPercent = 1.0;
inline constexpr double SpreadsApartFactor = 2.0;
inline constexpr double LeastSpreadNotedPercent = 1.0;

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
// have them (and each kind's, matched by name), a warning for each way the two measured something else, and a
// note for each way they were measured apart that may tell why they differ
// (the clocks, the spreads).
struct Comparison {
  SpeedComparison allCores;
  std::optional<SpeedComparison> oneCore;
  // Where either machine has several kinds of core: the one-core speeds of
  // each kind both results name, by name, in the first result's order.
  std::vector<std::pair<std::string, SpeedComparison>> oneCoreKinds;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};
Comparison CompareResults(const StoredResult& first, const StoredResult& other);

// A ratio as the reports write it, "1.042".
std::string RatioText(double ratio);
// "95 % interval 0.981 to 1.103", with its own confidence where the ranks
// give none of 95 % exactly ("(confidence 97.1 %, ...)"), or why there is none.
std::string IntervalText(const SpeedComparison& comparison);
// "Mann-Whitney U = ..., p = ... (exact): a significant difference", or why
// there is no test.
std::string TestText(const SpeedComparison& comparison);
// "significant", "no significant difference" or "needs more runs".
std::string VerdictText(const SpeedComparison& comparison);

// The report for people: each result with its machine and figures, and for
// every one after the first its comparison (comparisons[i - 1] of results[i]).
std::string ComparisonText(const std::vector<StoredResult>& results, const std::vector<Comparison>& comparisons,
                           const std::string& version);

}  // namespace orv::cli
