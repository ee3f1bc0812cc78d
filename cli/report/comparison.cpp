/*
 * Reads saved benchmark results back from JSON, compares each with the first, and prints the
 * comparison as text, JSON, CSV or Markdown. ReadResultText parses and checks one file, bringing
 * the three readable commands to one form: a list of speeds with its threads and passes.
 * CompareResults then sets a later result against the first, for all cores and, where both have
 * it, for one core. The four writers take the results and their comparisons as two lists, the
 * second shorter by one because the first result has none.
 */
#include "cli/report/comparison.h"

#include <cmath>
#include <stdexcept>

#include "cli/report/json_report.h"
#include "cli/report/table_export.h"
#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

using json = nlohmann::json;

// Why a result cannot be read; caught in ReadResultText.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const json& At(const json& object, const std::string& key) {
  // Indexing a const object by a missing key is undefined in this library, so the test must come
  // first. contains is false for a value that is not an object, which is thus reported as lacking
  // the key.
  if (!object.contains(key)) throw Unreadable("no \"" + key + "\"");
  return object[key];
}

std::string StringAt(const json& object, const std::string& key) {
  const json& value = At(object, key);
  if (!value.is_string()) throw Unreadable("\"" + key + "\" is not a string");
  return value.get<std::string>();
}

int CountAt(const json& object, const std::string& key) {
  const json& value = At(object, key);
  // The upper bound makes the later conversion to int lossless. An unsigned number too large for
  // int64_t turns negative here and is refused as well, and 3.0 is refused because it is parsed as
  // a floating-point number.
  if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 1 << 30) {
    throw Unreadable("\"" + key + "\" is not a whole number");
  }
  return value.get<int>();
}

bool BooleanAt(const json& object, const std::string& key) {
  const json& value = At(object, key);
  if (!value.is_boolean()) throw Unreadable("\"" + key + "\" is not true or false");
  return value.get<bool>();
}

const json& ArrayAt(const json& object, const std::string& key) {
  const json& value = At(object, key);
  if (!value.is_array()) throw Unreadable("\"" + key + "\" is not an array");
  return value;
}

double Speed(const json& value, const std::string& where) {
  // Speeds become divisors when ratios are formed, so zero must not get through. Written as not
  // above 0, the test would refuse NaN too.
  if (!value.is_number() || !(value.get<double>() > 0) || !std::isfinite(value.get<double>())) {
    throw Unreadable(where + " holds a speed that is not a number above 0");
  }
  return value.get<double>();
}

// The speeds of a run's runs: each one's million_iterations_per_second.
std::vector<double> RunSpeeds(const json& object, const std::string& where) {
  std::vector<double> speeds;
  for (const json& run : ArrayAt(object, "runs")) {
    if (!run.is_object()) throw Unreadable(where + "\"runs\" holds something other than a run");
    speeds.push_back(Speed(At(run, "million_iterations_per_second"), where + "\"runs\""));
  }
  return speeds;
}

std::vector<double> SpeedList(const json& array, const std::string& where) {
  std::vector<double> speeds;
  for (const json& value : array) speeds.push_back(Speed(value, where));
  return speeds;
}

// A key of the machine object where it is there and of the type asked for.
const json* Fact(const json& machine, const char* key, bool (json::*is)() const noexcept) {
  if (!machine.contains(key)) return nullptr;
  const json& value = machine[key];
  return (value.*is)() ? &value : nullptr;
}

std::string Whole(double value) { return Decimal(std::round(value), 0); }

// The machine in one line: the brand, the logical processors and what sets
// the speed (SMT, clocks, governor, virtual machine, kernel release), each
// where the result has it.
std::string MachineLine(const json& result, const std::string& brand) {
  std::string line = brand;
  const json* machine = result.contains("machine") && result["machine"].is_object() ? &result["machine"] : nullptr;
  // Without a machine object the line falls back to the processor name and, if present, the
  // top-level processor count.
  if (!machine) {
    if (result.contains("available_logical_processors") && result["available_logical_processors"].is_number_integer()) {
      const auto n = result["available_logical_processors"].get<uint64_t>();
      line += ", " + Counted(n, "logical processor", "logical processors");
    }
    return line;
  }
  const json& m = *machine;
  if (const json* b = Fact(m, "brand", &json::is_string)) line = b->get<std::string>();
  const json* online = Fact(m, "processors_online", &json::is_number_integer);
  const json* allowed = Fact(m, "processors_allowed", &json::is_number_integer);
  // Both counts are shown only when they differ, as in "8 of 16 logical processors" for a process
  // held to half the machine. Equal counts, or a single known one, give just one number.
  if (online && allowed && allowed->get<uint64_t>() != online->get<uint64_t>()) {
    line += ", " + std::to_string(allowed->get<uint64_t>()) + " of " +
            Counted(online->get<uint64_t>(), "logical processor", "logical processors");
  } else if (online || allowed) {
    line += ", " + Counted((online ? online : allowed)->get<uint64_t>(), "logical processor", "logical processors");
  }
  if (const json* smt = Fact(m, "smt", &json::is_boolean)) line += smt->get<bool>() ? ", SMT on" : ", SMT off";
  if (const json* max = Fact(m, "max_mhz", &json::is_number)) line += ", max " + Whole(max->get<double>()) + " MHz";
  if (const json* measured = Fact(m, "measured_mhz_before", &json::is_number)) {
    line += ", measured " + Whole(measured->get<double>()) + " MHz";
  }
  if (const json* governor = Fact(m, "governor", &json::is_string)) line += ", " + governor->get<std::string>();
  // Only a true value is mentioned, unlike SMT, where off is worth telling as well.
  if (const json* vm = Fact(m, "virtual_machine", &json::is_boolean); vm && vm->get<bool>()) line += ", virtual machine";
  if (const json* os = Fact(m, "os_release", &json::is_string)) line += ", Linux " + os->get<std::string>();
  return line;
}

ReadResult Read(const json& j, const std::string& file) {
  // The checks run from general to particular: program and format are settled before any other key
  // is read, so a foreign file or another format gets a message saying so instead of a complaint
  // about some missing key.
  if (!j.is_object() || !j.contains("program") || j["program"] != "orvmark") {
    throw Unreadable("not an orvmark result (no \"program\": \"orvmark\")");
  }
  if (!j.contains("format")) {
    throw Unreadable("a result without \"format\", written before results had one; this orvmark reads format " +
                     std::to_string(ResultFormat));
  }
  if (!j["format"].is_number_integer()) throw Unreadable("\"format\" is not a whole number");
  if (j["format"] != ResultFormat) {
    throw Unreadable("a result of format " + j["format"].dump() + "; this orvmark reads format " +
                     std::to_string(ResultFormat));
  }
  ReadResult r;
  r.file = file;
  r.command = StringAt(j, "command");
  // ComparisonJson writes the same program and format keys, so its output passes the checks above.
  // It is caught here to give a clearer message than the one for unknown commands at the end.
  if (r.command == "compare") throw Unreadable("a comparison (orvmark compare --json), not a result");
  r.version = StringAt(j, "version");
  r.kernel = StringAt(j, "kernel");
  r.processor = StringAt(j, "processor");
  r.machine = MachineLine(j, r.processor);
  r.valid = BooleanAt(j, "valid");
  if (r.command == "run") {
    r.threads = CountAt(j, "threads");
    r.passesPerSpeed = CountAt(j, "passes");
    r.speeds = RunSpeeds(j, "");
    // one_core is optional, but once it is there as an object its runs must be readable, or the
    // whole result is refused.
    if (j.contains("one_core") && j["one_core"].is_object()) r.oneCoreSpeeds = RunSpeeds(j["one_core"], "\"one_core\" ");
  } else if (r.command == "stress") {
    r.threads = CountAt(j, "threads");
    // Each entry of pass_speeds is the speed of a single pass, whereas a run's speed covers all
    // its passes. CompareResults warns when the two sides differ in this.
    r.passesPerSpeed = 1;
    r.speeds = SpeedList(ArrayAt(j, "pass_speeds"), "\"pass_speeds\"");
  } else if (r.command == "scaling") {
    const json& rows = ArrayAt(j, "rows");
    if (rows.empty()) throw Unreadable("no thread count measured in full (\"rows\" is empty)");
    // Only the last row is compared, so a scaling result stands for its final thread count and the
    // earlier rows are not read.
    const json& last = rows.back();  // the most threads
    if (!last.is_object()) throw Unreadable("\"rows\" holds something other than a row");
    r.threads = CountAt(last, "threads");
    r.passesPerSpeed = 1;
    r.speeds = SpeedList(ArrayAt(last, "pass_speeds"), "\"rows\"");
  } else {
    throw Unreadable("a result of the command \"" + r.command + "\", which compare does not read");
  }
  // Everything later relies on this: SpreadOf needs at least one figure, and CompareSpeeds divides
  // by the median of the first list. oneCoreSpeeds may stay empty, so its users test for that
  // themselves.
  if (r.speeds.empty()) throw Unreadable("no speed measured in full");
  return r;
}

std::string Ratio(double value) { return Decimal(value, 3); }
std::string SpeedText(double value) { return Decimal(value, 1); }
std::string PercentText(double fraction) { return Decimal(fraction * 100, 1) + " %"; }

std::string IntervalText(const SpeedComparison& c) {
  // low alone decides whether there is an interval; high is read without a test of its own, so the
  // two must be set together.
  if (!c.ratio.low) {
    return "no 95 % interval from " + std::to_string(c.firstRuns) + " and " + std::to_string(c.runs) +
           " runs (more are needed)";
  }
  std::string text = "95 % interval " + Ratio(*c.ratio.low) + " to " + Ratio(*c.ratio.high);
  // An interval built from ranks can reach only certain confidence levels, so the true one is
  // added when it is clearly above 95 %: 0.968 adds "(96.8 %)", while 0.9505 adds nothing.
  if (c.ratio.confidence > 0.951) text += " (" + PercentText(c.ratio.confidence) + ")";
  return text;
}

std::string TestText(const SpeedComparison& c) {
  // The test is absent when either side has too few runs, so this must be settled before its
  // figures are read.
  if (!c.test) {
    return "the test needs more runs: at least " + std::to_string(FewestRunsForTest) + " a side, here " +
           std::to_string(c.firstRuns) + " and " + std::to_string(c.runs);
  }
  std::string text = "Mann-Whitney U = " + Significant(c.test->u, 12) + ", p = " + Significant(c.test->p, 2) + " (" +
                     (c.test->method == RankMethod::Exact ? "exact" : "normal approximation") + "): ";
  if (c.Significant()) return text + "a significant difference";
  text += "no significant difference";
  // Tells a real lack of difference from too little data. Three runs against three can be ordered
  // in 20 ways, so a two-sided exact p cannot fall below 2 / 20 = 0.1, however far apart the
  // speeds are.
  if (c.smallestP >= SignificanceLevel) {
    text += " (" + std::to_string(c.firstRuns) + " and " + std::to_string(c.runs) +
            " runs cannot show one: the smallest p they give is " + Significant(c.smallestP, 2) + ")";
  }
  return text;
}

std::string VerdictText(const SpeedComparison& c) {
  if (!c.test) return "needs more runs";
  return c.Significant() ? "significant" : "no significant difference";
}

std::string WorkloadText(const ReadResult& r) {
  return "orvmark " + r.version + " " + r.command + ", " + r.kernel + " kernel, " +
         Counted(static_cast<uint64_t>(r.threads), "thread", "threads") + ", " +
         Counted(static_cast<uint64_t>(r.passesPerSpeed), "pass", "passes") + " a speed";
}

// A run's speeds are of its runs, a stress test's and a scaling measurement's of passes.
std::string SpeedsText(const std::vector<double>& speeds, const std::string& command) {
  // SpreadOf needs a figure: Read guarantees one for the main speeds, and the caller checks the
  // one-core list before calling.
  const Spread s = SpreadOf(speeds);
  const bool runs = command == "run";
  return Counted(speeds.size(), runs ? "run" : "pass", runs ? "runs" : "passes") + ": median " + SpeedText(s.median) + ", min " + SpeedText(s.min) +
         ", max " + SpeedText(s.max);
}

// An absent value is written as null, not left out, so a reader finds the same keys in every
// comparison.
json Nullable(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

nlohmann::ordered_json SpeedComparisonJson(const SpeedComparison& c) {
  nlohmann::ordered_json j;
  j["median_ratio"] = c.medianRatio;
  j["ratio"] = c.ratio.ratio;
  j["ratio_low"] = Nullable(c.ratio.low);
  j["ratio_high"] = Nullable(c.ratio.high);
  // The confidence belongs to the interval, so it is null whenever the interval is missing.
  j["interval_confidence"] = c.ratio.low ? json(c.ratio.confidence) : json(nullptr);
  j["u"] = c.test ? json(c.test->u) : json(nullptr);
  j["p_value"] = c.test ? json(c.test->p) : json(nullptr);
  j["method"] = c.test ? json(c.test->method == RankMethod::Exact ? "exact" : "normal") : json(nullptr);
  j["significant"] = c.test ? json(c.Significant()) : json(nullptr);
  // Written even without a test, since it depends only on the two run counts and shows whether
  // more runs are needed.
  j["smallest_p"] = c.smallestP;
  return j;
}

}  // namespace

std::optional<ReadResult> ReadResultText(const std::string& text, const std::string& file, std::string& error) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    const std::string what = e.what();
    const size_t at = what.find("parse error at ");
    error = "not JSON: " + (at == std::string::npos ? what : what.substr(at + 15));
    return std::nullopt;
  }
  try {
    // Every refusal in Read and its helpers arrives here as an Unreadable, so they can return
    // plain values and leave the error text to this one place.
    return Read(j, file);
  } catch (const Unreadable& e) {
    error = e.what();
    return std::nullopt;
  }
}

SpeedComparison CompareSpeeds(const std::vector<double>& first, const std::vector<double>& other) {
  SpeedComparison c;
  c.firstRuns = static_cast<int>(first.size());
  c.runs = static_cast<int>(other.size());
  // The later result is divided by the first, so above 1 means faster: medians of 210 against 200
  // give 1.05. Swapping the arguments would invert the figure.
  c.medianRatio = Median(other) / Median(first);
  c.ratio = RatioOf(first, other);
  // Both sides must have enough runs; otherwise test stays empty, and the writers say so or leave
  // its fields blank.
  if (c.firstRuns >= FewestRunsForTest && c.runs >= FewestRunsForTest) c.test = MannWhitney(first, other);
  c.smallestP = SmallestExactP(c.firstRuns, c.runs);
  return c;
}

Comparison CompareResults(const ReadResult& first, const ReadResult& other) {
  Comparison c;
  c.allCores = CompareSpeeds(first.speeds, other.speeds);
  // A one-core figure on one side only has nothing to be set against, so oneCore stays empty and
  // the writers skip it.
  if (!first.oneCoreSpeeds.empty() && !other.oneCoreSpeeds.empty()) {
    c.oneCore = CompareSpeeds(first.oneCoreSpeeds, other.oneCoreSpeeds);
  }
  // Differing workloads are warned about, not refused: the ratio is still given, and the reader is
  // told what else it contains.
  if (other.kernel != first.kernel) {
    c.warnings.push_back("the " + other.kernel + " kernel here, the " + first.kernel +
                         " kernel in the first: the ratio compares the kernels too");
  }
  if (other.passesPerSpeed != first.passesPerSpeed) {
    c.warnings.push_back(Counted(static_cast<uint64_t>(other.passesPerSpeed), "pass", "passes") +
                         " a speed here, " + std::to_string(first.passesPerSpeed) +
                         " in the first: the workloads differ");
  }
  return c;
}

std::string ComparisonText(const std::vector<ReadResult>& results, const std::vector<Comparison>& comparisons,
                           const std::string& version) {
  std::string text = "orvmark " + version +
                     " compare: speeds in million iterations per second, each result against the first\n";
  for (size_t i = 0; i < results.size(); ++i) {
    const ReadResult& r = results[i];
    text += '\n';
    text += std::to_string(i + 1) + "  " + r.file + "\n";
    text += "   machine:   " + r.machine + "\n";
    text += "   measured:  " + WorkloadText(r) + "\n";
    text += "   speeds:    " + SpeedsText(r.speeds, r.command) + "\n";
    if (!r.oneCoreSpeeds.empty()) text += "   one core:  " + SpeedsText(r.oneCoreSpeeds, r.command) + "\n";
    // Wrong counts do not stop the comparison; the ratio below is still printed, with this line to
    // qualify it.
    if (!r.valid) text += "   warning:   wrong counts: its speeds are no benchmark figure\n";
    if (i == 0) continue;
    // The result at index i has its comparison at i - 1, so the caller must pass the comparisons
    // in the order of the results, one for each after the first.
    const Comparison& c = comparisons[i - 1];
    for (const std::string& warning : c.warnings) text += "   warning:   " + warning + "\n";
    const SpeedComparison& all = c.allCores;
    text += "   ratio:     " + Ratio(all.ratio.ratio) + " of the first (medians " + Ratio(all.medianRatio) + "), " +
            IntervalText(all) + "\n";
    text += "   test:      " + TestText(all) + "\n";
    if (c.oneCore) {
      text += "   one core:  ratio " + Ratio(c.oneCore->ratio.ratio) + ", " + IntervalText(*c.oneCore) + "\n";
      text += "              " + TestText(*c.oneCore) + "\n";
    }
  }
  return text;
}

nlohmann::ordered_json ComparisonJson(const std::vector<ReadResult>& results,
                                      const std::vector<Comparison>& comparisons, const std::string& version) {
  using ordered = nlohmann::ordered_json;
  // The ordered type keeps keys in the order they are added, so the assignments below also fix the
  // layout of the output.
  ordered j;
  j["program"] = "orvmark";
  j["format"] = ResultFormat;
  j["version"] = version;
  j["command"] = "compare";
  j["significance_level"] = SignificanceLevel;
  ordered list = ordered::array();
  for (size_t i = 0; i < results.size(); ++i) {
    const ReadResult& r = results[i];
    const Spread s = SpreadOf(r.speeds);
    ordered one;
    one["file"] = r.file;
    one["command"] = r.command;
    one["version"] = r.version;
    one["kernel"] = r.kernel;
    one["processor"] = r.processor;
    one["machine"] = r.machine;
    one["threads"] = r.threads;
    one["passes_per_speed"] = r.passesPerSpeed;
    one["valid"] = r.valid;
    one["speeds"] = r.speeds;
    one["median_million_iterations_per_second"] = s.median;
    one["min_million_iterations_per_second"] = s.min;
    one["max_million_iterations_per_second"] = s.max;
    one["one_core_speeds"] = r.oneCoreSpeeds.empty() ? ordered(nullptr) : ordered(r.oneCoreSpeeds);
    one["one_core_median_million_iterations_per_second"] =
        r.oneCoreSpeeds.empty() ? ordered(nullptr) : ordered(Median(r.oneCoreSpeeds));
    if (i == 0) {
      // The first result keeps the key with null, so all entries of the list have the same shape.
      one["against_first"] = nullptr;
    } else {
      const Comparison& c = comparisons[i - 1];
      ordered against = SpeedComparisonJson(c.allCores);
      against["one_core"] = c.oneCore ? SpeedComparisonJson(*c.oneCore) : ordered(nullptr);
      against["warnings"] = c.warnings;
      one["against_first"] = std::move(against);
    }
    list.push_back(std::move(one));
  }
  j["results"] = std::move(list);
  return j;
}

std::string ComparisonCsv(const std::vector<ReadResult>& results, const std::vector<Comparison>& comparisons) {
  Table table;
  for (const char* name :
       {"result", "file", "machine", "command", "kernel", "threads", "passes_per_speed", "valid", "runs",
        "median_million_iterations_per_second", "min_million_iterations_per_second",
        "max_million_iterations_per_second", "ratio", "median_ratio", "ratio_low", "ratio_high", "p_value", "method",
        "significant", "one_core_median_million_iterations_per_second", "one_core_ratio", "one_core_p_value"}) {
    table.columns.push_back({name, ""});
  }
  for (size_t i = 0; i < results.size(); ++i) {
    const ReadResult& r = results[i];
    const Spread s = SpreadOf(r.speeds);
    // These 12 cells, the 7 of against and the 3 of oneCore make up the 22 columns named above.
    // Cells are matched to columns by position alone, so a new column needs its cell at the same
    // place in one of the three groups.
    std::vector<std::string> row = {std::to_string(i + 1), r.file, r.machine, r.command, r.kernel,
                                    std::to_string(r.threads), std::to_string(r.passesPerSpeed),
                                    r.valid ? "true" : "false", std::to_string(r.speeds.size()),
                                    Decimal(s.median, 3), Decimal(s.min, 3), Decimal(s.max, 3)};
    // Starts as blanks so that the first result's row is as long as the others.
    std::vector<std::string> against(7, "");
    // The median is the result's own and is given for the first one too; the ratio and p after it
    // are filled in only when there is a one-core comparison.
    std::vector<std::string> oneCore = {r.oneCoreSpeeds.empty() ? "" : Decimal(Median(r.oneCoreSpeeds), 3), "", ""};
    if (i > 0) {
      const Comparison& c = comparisons[i - 1];
      const SpeedComparison& all = c.allCores;
      against = {Decimal(all.ratio.ratio, 5),
                 Decimal(all.medianRatio, 5),
                 all.ratio.low ? Decimal(*all.ratio.low, 5) : "",
                 all.ratio.high ? Decimal(*all.ratio.high, 5) : "",
                 all.test ? Significant(all.test->p, 4) : "",
                 all.test ? (all.test->method == RankMethod::Exact ? "exact" : "normal") : "",
                 all.test ? (all.Significant() ? "true" : "false") : ""};
      if (c.oneCore) {
        oneCore[1] = Decimal(c.oneCore->ratio.ratio, 5);
        oneCore[2] = c.oneCore->test ? Significant(c.oneCore->test->p, 4) : "";
      }
    }
    row.insert(row.end(), against.begin(), against.end());
    row.insert(row.end(), oneCore.begin(), oneCore.end());
    table.rows.push_back(std::move(row));
  }
  return CsvText(table);
}

std::string ComparisonMarkdown(const std::vector<ReadResult>& results, const std::vector<Comparison>& comparisons,
                               const std::string& version) {
  Table table;
  table.columns = {{"result", "#"},
                   {"file", "Result", false},
                   {"machine", "Machine", false},
                   {"kernel", "Kernel", false},
                   {"threads", "Threads"},
                   {"runs", "Runs"},
                   {"median", "Median [M iter/s]"},
                   {"ratio", "Ratio"},
                   {"interval", "95 % interval"},
                   {"p", "p"},
                   {"verdict", "", false}};
  table.columns.back().heading = "Test";
  // What does not fit a table cell is gathered here, each note opening with its result's number,
  // and handed to MarkdownText beside the table.
  std::vector<std::string> notes;
  for (size_t i = 0; i < results.size(); ++i) {
    const ReadResult& r = results[i];
    std::vector<std::string> row = {std::to_string(i + 1), r.file, r.machine, r.kernel, std::to_string(r.threads),
                                    std::to_string(r.speeds.size()), Decimal(Median(r.speeds), 1)};
    if (!r.valid) notes.push_back("Result " + std::to_string(i + 1) + ": wrong counts: its speeds are no benchmark figure.");
    if (i == 0) {
      // Four cells for the ratio, interval, p and test columns, matching the four pushed in the
      // other branch. The first result's ratio to itself is 1.
      row.insert(row.end(), {"1", "", "", "(the first)"});
    } else {
      const Comparison& c = comparisons[i - 1];
      const SpeedComparison& all = c.allCores;
      row.push_back(Ratio(all.ratio.ratio));
      // As in IntervalText, low answers for high as well.
      row.push_back(all.ratio.low ? Ratio(*all.ratio.low) + " to " + Ratio(*all.ratio.high) : "needs more runs");
      row.push_back(all.test ? Significant(all.test->p, 2) : "");
      row.push_back(VerdictText(all));
      for (const std::string& warning : c.warnings) notes.push_back("Result " + std::to_string(i + 1) + ": " + warning + ".");
      if (c.oneCore) {
        // The one-core comparison has no columns of its own here, so its ratio, interval and test
        // go into one note.
        notes.push_back("Result " + std::to_string(i + 1) + ", one core: ratio " + Ratio(c.oneCore->ratio.ratio) +
                        ", " + IntervalText(*c.oneCore) + "; " + TestText(*c.oneCore) + ".");
      }
    }
    table.rows.push_back(std::move(row));
  }
  // The significance level stands here as plain text, while the verdicts come from the comparison
  // itself, so a change to SignificanceLevel has to be repeated in this title.
  const std::string title = "**orvmark " + version +
                            " compare**: speeds in million iterations per second, each result against the first "
                            "(ratio: Hodges-Lehmann; test: Mann-Whitney U, two-sided, significant where p < 0.05)";
  return MarkdownText(title, table, notes);
}

}  // namespace orv::cli
