/*
 * Sets one stored result's speeds against the first result's and words the outcome. CompareResults
 * runs CompareSpeeds on the main speeds, on the one-core speeds where both sides have them and on
 * core kinds whose names match, then adds warnings where the workloads differ and notes where the
 * clocks or spreads do. The text functions turn a SpeedComparison into phrases without computing
 * new statistics, and ComparisonText joins them into the report. Ratios are the other result over
 * the first, so above 1 means the other was faster.
 */
#include "cli/report/comparison.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

// PercentText takes a fraction and scales it itself: 0.0116 gives "1.2 %". A value already in per
// cent, such as variationPercent, has to be divided by 100 first.
std::string SpeedText(double value) { return Decimal(value, 1); }
std::string PercentText(double fraction) { return Decimal(fraction * 100, 1) + " %"; }

// The program, version, command and kernel go in as the result holds them, so the caller passes
// the whole line through Printable. The ranks appear only above zero: 4 ranks with 8 threads read
// "4 ranks of 8 threads", a single machine just "8 threads".
std::string WorkloadText(const StoredResult& r) {
  return r.program + " " + r.version + " " + r.command + ", " + r.kernel + " kernel, " +
         (r.ranks > 0 ? Counted(static_cast<uint64_t>(r.ranks), "rank", "ranks") + " of " : std::string()) +
         Counted(static_cast<uint64_t>(r.threads), "thread", "threads") + ", " +
         Counted(static_cast<uint64_t>(r.passesPerSpeed), "pass", "passes") + " a speed";
}

// A run's speeds are of its runs, a stress test's and a scaling
// measurement's of passes; their variation the coefficient of variation.
std::string SpeedsText(const std::vector<double>& speeds, const std::string& command) {
  const Spread s = SpreadOf(speeds);
  const bool runs = command == "run";
  return Counted(speeds.size(), runs ? "run" : "pass", runs ? "runs" : "passes") + ": median " + SpeedText(s.median) +
         ", min " + SpeedText(s.min) + ", max " + SpeedText(s.max) + ", variation " + PercentText(s.variationPercent / 100);
}

// Rounds to the nearest whole MHz before grouping, so 3692.6 becomes "3,693 MHz". The cast to
// unsigned needs a value that is not negative.
std::string MhzText(double mhz) { return Grouped(static_cast<uint64_t>(std::llround(mhz))) + " MHz"; }

// "3,693 MHz measured before the runs, 3,650 MHz after"; "" where none was.
std::string MeasuredClockLine(const StoredResult& r) {
  // With the case of no measurement gone here, each of the next two lines may read the one value
  // that must then be present, and the last line reads both.
  if (!r.mhzBefore && !r.mhzAfter) return "";
  const std::string what = r.command == "run" ? "runs" : "passes";
  if (!r.mhzAfter) return MhzText(*r.mhzBefore) + " measured before the " + what;
  if (!r.mhzBefore) return MhzText(*r.mhzAfter) + " measured after the " + what;
  return MhzText(*r.mhzBefore) + " measured before the " + what + ", " + MhzText(*r.mhzAfter) + " after";
}

}  // namespace

// The order of the arguments matters: the first set is the base of the ratio. Medians of 100.0 in
// first and 104.0 in other give a medianRatio of 1.04.
SpeedComparison CompareSpeeds(const std::vector<double>& first, const std::vector<double>& other) {
  SpeedComparison c;
  c.firstRuns = static_cast<int>(first.size());
  c.runs = static_cast<int>(other.size());
  c.medianRatio = Median(other) / Median(first);
  c.ratio = RatioOf(first, other);
  // Both sides must reach FewestRunsForTest, so 10 runs against 2 leave the test empty, which the
  // text functions report as needing more runs.
  if (c.firstRuns >= FewestRunsForTest && c.runs >= FewestRunsForTest) c.test = MannWhitney(first, other);
  // Set whether or not a test was made, as it depends on the two counts alone. TestText uses it to
  // tell a missing difference from one these counts could never show.
  c.smallestP = SmallestExactP(c.firstRuns, c.runs);
  return c;
}

std::string RatioText(double ratio) { return Decimal(ratio, 3); }

std::string IntervalText(const SpeedComparison& c) {
  // A missing low bound stands for a missing interval. The high bound is read below without a
  // check of its own, so the two must be set together.
  if (!c.ratio.low) {
    return "no 95 % interval from " + std::to_string(c.firstRuns) + " and " + std::to_string(c.runs) +
           " runs (more are needed)";
  }
  std::string text = "95 % interval " + RatioText(*c.ratio.low) + " to " + RatioText(*c.ratio.high);
  // Ranks give confidence only in steps, so the interval may cover more than 95 %. At 0.971 the
  // text adds "confidence 97.1 %"; at 0.9505 it stays quiet, the excess being too small to matter.
  if (c.ratio.confidence > 0.951) {
    text += " (confidence " + PercentText(c.ratio.confidence) + ", the nearest above 95 % that " +
            std::to_string(c.firstRuns) + " and " + std::to_string(c.runs) + " runs give)";
  }
  return text;
}

std::string TestText(const SpeedComparison& c) {
  // The missing test is handled first because the lines below read its U, p and method directly.
  if (!c.test) {
    return "the test needs more runs: at least " + std::to_string(FewestRunsForTest) + " a side, here " +
           std::to_string(c.firstRuns) + " and " + std::to_string(c.runs);
  }
  std::string text = "Mann-Whitney U = " + Significant(c.test->u, 12) + ", p = " + Significant(c.test->p, 2) + " (" +
                     (c.test->method == RankMethod::Exact ? "exact" : "normal approximation") + "): ";
  if (c.Significant()) return text + "a significant difference";
  text += "no significant difference";
  // Significant() asks for p strictly below the level, so a smallest p equal to the level cannot
  // pass either; hence >= here.
  if (c.smallestP >= SignificanceLevel) {
    text += " (" + std::to_string(c.firstRuns) + " and " + std::to_string(c.runs) +
            " runs cannot show one: the smallest p they give is " + Significant(c.smallestP, 2) + ")";
  }
  return text;
}

std::string VerdictText(const SpeedComparison& c) {
  // Significant() is false without a test too, so this check must come first or too few runs would
  // read as "no significant difference".
  if (!c.test) return "needs more runs";
  return c.Significant() ? "significant" : "no significant difference";
}

// In the messages "here" means other and "in the first" means first, matching the report, where
// they stand under the later result. Differences add warnings or notes but never stop the
// comparison or change its figures.
Comparison CompareResults(const StoredResult& first, const StoredResult& other) {
  Comparison c;
  c.allCores = CompareSpeeds(first.speeds, other.speeds);
  if (!first.oneCoreSpeeds.empty() && !other.oneCoreSpeeds.empty()) {
    c.oneCore = CompareSpeeds(first.oneCoreSpeeds, other.oneCoreSpeeds);
  }
  // The outer loop runs over the first result's kinds, which gives the list its order. A kind that
  // only one side names is left out.
  for (const auto& [kind, speeds] : first.oneCoreKinds) {
    for (const auto& [otherKind, otherSpeeds] : other.oneCoreKinds) {
      if (otherKind == kind) c.oneCoreKinds.emplace_back(kind, CompareSpeeds(speeds, otherSpeeds));
    }
  }
  if (other.kernel != first.kernel) {
    c.warnings.push_back("the " + other.kernel + " kernel here, the " + first.kernel +
                         " kernel in the first: the ratio compares the kernels too");
  }
  if (other.passesPerSpeed != first.passesPerSpeed) {
    c.warnings.push_back(Counted(static_cast<uint64_t>(other.passesPerSpeed), "pass", "passes") +
                         " a speed here, " + std::to_string(first.passesPerSpeed) +
                         " in the first: the workloads differ");
  }
  // An empty version on either side says nothing about a difference, so no warning is given then.
  if (!first.version.empty() && !other.version.empty() && other.version != first.version) {
    c.warnings.push_back("written by version " + other.version + " here, " + first.version +
                         " in the first: a version may divide the work otherwise, and the ratio compares "
                         "the versions too");
  }
  if (other.ranks != first.ranks) {
    const auto machines = [](int ranks) {
      return ranks > 0 ? "a cluster of " + Counted(static_cast<uint64_t>(ranks), "rank", "ranks")
                       : std::string("one machine");
    };
    c.warnings.push_back(machines(other.ranks) + " here, " + machines(first.ranks) +
                         " in the first: the ratio compares them too");
  }
  const std::optional<double> firstMhz = first.MeasuredMhz();
  const std::optional<double> otherMhz = other.MeasuredMhz();
  // Needs a clock from both results, and measures the gap against the first's. With 3,650 MHz here
  // and 3,693 MHz in the first, the gap is 1.16 %, at least ClocksApartPercent, and is noted as
  // 1.2 %.
  if (firstMhz && otherMhz && std::abs(*otherMhz / *firstMhz - 1) * 100 >= ClocksApartPercent) {
    c.notes.push_back("the clocks measured differ by " + PercentText(std::abs(*otherMhz / *firstMhz - 1)) + ": " +
                      MhzText(*otherMhz) + " here, " + MhzText(*firstMhz) +
                      " in the first (the mean of before and after); the speed moves with the clock");
  }
  const double firstVariation = SpreadOf(first.speeds).variationPercent;
  const double otherVariation = SpreadOf(other.speeds).variationPercent;
  const double larger = std::max(firstVariation, otherVariation);
  // Both conditions must hold. Variations of 3.0 % and 1.2 % are noted, as 3.0 reaches 1.0 and
  // twice 1.2; 0.8 % against 0.1 % is not, since both are small however far apart.
  if (larger >= LeastSpreadNotedPercent && larger >= SpreadsApartFactor * std::min(firstVariation, otherVariation)) {
    c.notes.push_back("the spreads differ: variation " + PercentText(otherVariation / 100) + " here, " +
                      PercentText(firstVariation / 100) + " in the first; speeds that scatter were taken on a machine "
                      "busy with something else, or with a clock that changed");
  }
  return c;
}

// Needs one comparison for each result after the first, in the same order, because comparisons is
// indexed without a check.
std::string ComparisonText(const std::vector<StoredResult>& results, const std::vector<Comparison>& comparisons,
                           const std::string& version) {
  std::string text = "orvmark " + version +
                     " compare: speeds in million iterations per second, each result against the first\n";
  for (size_t i = 0; i < results.size(); ++i) {
    const StoredResult& r = results[i];
    text += '\n';
    // What the file says, shown escaped: it may hold anything.
    text += std::to_string(i + 1) + "  " + Printable(r.file) + "\n";
    text += "   machine:   " + Printable(r.machine) + "\n";
    text += "   measured:  " + Printable(WorkloadText(r)) + "\n";
    text += "   speeds:    " + SpeedsText(r.speeds, r.command) + "\n";
    if (!r.oneCoreSpeeds.empty()) text += "   one core:  " + SpeedsText(r.oneCoreSpeeds, r.command) + "\n";
    for (const auto& [kind, speeds] : r.oneCoreKinds) {
      text += "     on " + Printable(kind) + ": " + SpeedsText(speeds, r.command) + "\n";
    }
    if (const std::string clock = MeasuredClockLine(r); !clock.empty()) text += "   clock:     " + clock + "\n";
    if (!r.valid) text += "   warning:   wrong counts: its speeds are no benchmark figure\n";
    // The first result is the base and has no comparison; going on would read comparisons at index
    // -1.
    if (i == 0) continue;
    const Comparison& c = comparisons[i - 1];
    // Warnings can carry kernel and version names out of the files, so they are escaped. The notes
    // below hold just fixed words and formatted numbers and are added as they are.
    for (const std::string& warning : c.warnings) text += "   warning:   " + Printable(warning) + "\n";
    const SpeedComparison& all = c.allCores;
    text += "   ratio:     " + RatioText(all.ratio.ratio) + " of the first (medians " + RatioText(all.medianRatio) + "), " +
            IntervalText(all) + "\n";
    text += "   test:      " + TestText(all) + "\n";
    for (const std::string& note : c.notes) text += "   note:      " + note + "\n";
    if (c.oneCore) {
      text += "   one core:  ratio " + RatioText(c.oneCore->ratio.ratio) + ", " + IntervalText(*c.oneCore) + "\n";
      text += "              " + TestText(*c.oneCore) + "\n";
    }
    for (const auto& [kind, kindComparison] : c.oneCoreKinds) {
      text += "     on " + Printable(kind) + ": ratio " + RatioText(kindComparison.ratio.ratio) + ", " +
              IntervalText(kindComparison) + "\n";
      text += "              " + TestText(kindComparison) + "\n";
    }
  }
  return text;
}

}  // namespace orv::cli
