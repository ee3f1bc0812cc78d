/*
 * Turns finished measurements and comparisons into ordered JSON objects. ResultJson picks the
 * builder by the context's command; each of the three builders starts from ContextJson, so the
 * shared block comes first, and then appends its own keys in the order they are to appear.
 * ComparisonJson stands apart: it works on results read back from files and writes a short header
 * of its own. The helpers keep no state. Several keys are read back by ResultOf in
 * result_reader.cpp, so a change to them has to be matched there.
 */
#include "cli/report/json_report.h"

#include <algorithm>

#include "cli/engine/statistics.h"
#include "cli/host/signals.h"

namespace orv::cli {

namespace {

using json = nlohmann::ordered_json;

// Both arms of the conditional have to be of one type, hence the json around each. A value of 0 or
// false that is present stays as it is; only an empty optional gives null.
template <typename T>
json OrNull(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

// The workers' shares of the timed span.
json WorkersJson(const WorkerTimes& t) {
  return {{"busy", t.BusyShare()}, {"waiting", t.WaitingShare()}, {"starting", t.StartingShare()}};
}

// Adds the runs' times together before shares are taken, so WorkersJson describes the sum and not
// the mean of each run's shares. Without records the total is a default WorkerTimes.
WorkerTimes TotalWorkerTimes(const std::vector<RunRecord>& records) {
  WorkerTimes total;
  for (const RunRecord& run : records) total += run.workers;
  return total;
}

// One object per run, in the order of the records. The mismatches array is empty, not null, when a
// run had no wrong sum, so a reader can go through it without a check.
json RunsJson(const std::vector<RunRecord>& records) {
  json runs = json::array();
  for (const RunRecord& run : records) {
    json mismatches = json::array();
    for (const WrongSum& m : run.wrongSums) {
      // An entry marked AllScenes belongs to no single scene; it gets null so that nobody takes
      // the marker for a scene's index.
      mismatches.push_back({{"pass", m.pass},
                            {"scene", m.scene == WrongSum::AllScenes ? json(nullptr) : json(m.scene)},
                            {"expected", m.expected},
                            {"got", m.got}});
    }
    runs.push_back({{"seconds", run.Seconds()},
                    {"nanoseconds", run.nanoseconds},
                    {"iterations", run.iterations},
                    {"million_iterations_per_second", run.speed},
                    {"valid", run.Valid()},
                    {"workers", WorkersJson(run.workers)},
                    {"mismatches", std::move(mismatches)}});
  }
  return runs;
}

json CoreKindsJson(const std::vector<CoreKind>& kinds) {
  json list = json::array();
  for (const CoreKind& kind : kinds) {
    list.push_back({{"name", kind.name},
                    {"processors", kind.processors},
                    {"capacity", OrNull(kind.capacity)},
                    {"max_mhz", OrNull(kind.maxMhz)}});
  }
  return list;
}

// A one-core figure: its kind and processor, its runs and their figures.
json OneCoreJson(const OneCoreFigure& figure, std::optional<double> mhz) {
  const std::vector<RunRecord>& records = figure.runs;
  const std::string& kind = figure.kind;
  const int processor = figure.processor;
  const Spread one = SpreadOf(figure.Speeds());
  const auto valid = [](const RunRecord& r) { return r.Valid(); };
  // threads_started is the smallest thread count among the runs: counts of 1, 1 and 0 give 0, so a
  // single run that started none shows up. With no runs it stays at the 1 asked for.
  int started = records.empty() ? 1 : records.front().threads;
  for (const RunRecord& run : records) started = std::min(started, run.threads);
  return {
      {"kind", kind.empty() ? json(nullptr) : json(kind)},
      {"processor", processor >= 0 ? json(processor) : json(nullptr)},
      {"threads", 1},
      {"threads_started", started},
      {"valid", std::all_of(records.begin(), records.end(), valid)},
      {"runs", RunsJson(records)},
      {"median_million_iterations_per_second", one.median},
      {"min_million_iterations_per_second", one.min},
      {"max_million_iterations_per_second", one.max},
      {"spread_percent", one.rangePercent},
      {"variation_percent", one.variationPercent},
      {"iterations_per_cycle_per_processor", OrNull(IterationsPerCycle(one.median, 1, mhz))},
      {"workers", WorkersJson(TotalWorkerTimes(records))},
  };
}

// One set of speeds against another.
nlohmann::ordered_json SpeedComparisonJson(const SpeedComparison& c) {
  // The interval and the test are each optional, while the ratios and smallest_p are written in
  // any case. The confidence follows ratio.low, since without a lower bound there is no interval
  // it could belong to. The keys u, p_value, method and significant hang on c.test and turn null
  // together.
  nlohmann::ordered_json j;
  j["median_ratio"] = c.medianRatio;
  j["ratio"] = c.ratio.ratio;
  j["ratio_low"] = OrNull(c.ratio.low);
  j["ratio_high"] = OrNull(c.ratio.high);
  j["interval_confidence"] = c.ratio.low ? json(c.ratio.confidence) : json(nullptr);
  j["u"] = c.test ? json(c.test->u) : json(nullptr);
  j["p_value"] = c.test ? json(c.test->p) : json(nullptr);
  j["method"] = c.test ? json(c.test->method == RankMethod::Exact ? "exact" : "normal") : json(nullptr);
  j["significant"] = c.test ? json(c.Significant()) : json(nullptr);
  j["smallest_p"] = c.smallestP;
  return j;
}

}  // namespace

// Facts held in an optional go through OrNull, so the set of keys is the same on every machine and
// a reader tests for null, not for a missing key.
nlohmann::ordered_json MachineJson(const MachineFacts& m) {
  return {
      {"brand", m.brand},
      {"vendor", OrNull(m.vendor)},
      {"family", OrNull(m.family)},
      {"model", OrNull(m.model)},
      {"stepping", OrNull(m.stepping)},
      {"microcode", OrNull(m.microcode)},
      {"processors_online", OrNull(m.processorsOnline)},
      {"processors_allowed", m.processorsAllowed},
      {"smt", OrNull(m.smt)},
      {"cores", OrNull(m.cores)},
      {"sockets", OrNull(m.sockets)},
      {"numa_nodes", OrNull(m.numaNodes)},
      {"core_kinds", CoreKindsJson(m.coreKinds)},
      {"l1d_bytes", OrNull(m.l1dBytes)},
      {"l2_bytes", OrNull(m.l2Bytes)},
      {"l3_bytes", OrNull(m.l3Bytes)},
      {"base_mhz", OrNull(m.baseMhz)},
      {"max_mhz", OrNull(m.maxMhz)},
      {"governor", OrNull(m.governor)},
      {"boost", OrNull(m.boost)},
      {"memory_bytes", OrNull(m.memoryBytes)},
      {"cpu_quota_processors", OrNull(m.cpuQuotaProcessors)},
      {"os", m.system},
      {"os_release", OrNull(m.osRelease)},
      {"virtual_machine", OrNull(m.virtualMachine)},
      {"measured_mhz_before", OrNull(m.measuredMhzBefore)},
      {"measured_mhz_after", OrNull(m.measuredMhzAfter)},
      {"build", {{"version", m.build.version}, {"compiler", m.build.compiler},
                 {"compiler_version", m.build.compilerVersion}}},
      {"instruction_set", m.instructionSet},
  };
}

// The callers go on adding keys to the returned object, and ordered_json keeps them in order of
// insertion, which is what puts this block at the head of a result. Assigning one of these keys
// again would replace its value in the old place.
nlohmann::ordered_json ContextJson(const ResultContext& context) {
  return {
      {"program", "orvmark"},
      {"format", ResultFormat},
      {"version", context.version},
      {"processor", context.processor},
      {"command", context.command},
      {"kernel", std::string(FactsOf(context.kernel).name)},
      {"machine", MachineJson(context.machine)},
  };
}

nlohmann::ordered_json RunJson(const BenchmarkResult& result) {
  json runs = RunsJson(result.runs);
  const std::vector<double> speeds = result.Speeds();
  const Spread spread = SpreadOf(speeds);
  const std::optional<double> mhz = result.context.machine.MeasuredMhz();
  json j = ContextJson(result.context);
  const ResultContext& context = result.context;
  j["logical_processors"] = context.usedProcessors;
  j["available_logical_processors"] = context.availableProcessors;
  j["cpu_quota_processors"] = context.quotaProcessors ? json(*context.quotaProcessors) : json(nullptr);
  j["threads"] = context.threads;
  j["threads_started"] = context.StartedThreads();
  j["passes"] = context.passes;
  // A minimum time that is not above 0 is written as null, which tells a reader that there was no
  // such limit.
  j["min_time_seconds"] = context.minTime.count() > 0 ? json(context.minTime.count()) : json(nullptr);
  j["warmup_passes"] = context.warmupPasses;
  j["iterations"] = result.Iterations();
  j["expected_iterations"] = result.ExpectedIterations();
  j["valid"] = result.Valid();
  j["runs"] = std::move(runs);
  j["median_million_iterations_per_second"] = spread.median;
  j["min_million_iterations_per_second"] = spread.min;
  j["max_million_iterations_per_second"] = spread.max;
  j["spread_percent"] = spread.rangePercent;
  j["variation_percent"] = spread.variationPercent;
  j["iterations_per_cycle_per_processor"] = OrNull(IterationsPerCycle(spread.median, result.UsedProcessors(), mhz));
  j["workers"] = WorkersJson(TotalWorkerTimes(result.runs));
  const std::vector<KindWork> work = result.WorkByKind();
  if (work.empty()) {
    j["work_by_kind"] = nullptr;
  } else {
    json kinds = json::array();
    for (const KindWork& kind : work) {
      kinds.push_back({{"kind", kind.kind.empty() ? json(nullptr) : json(kind.kind)},
                       {"processors", kind.processors},
                       {"iterations", kind.iterations},
                       {"share", kind.share}});
    }
    j["work_by_kind"] = std::move(kinds);
  }
  // Without one-core speeds the three keys are still written, as null, and the function ends here.
  // The code below can then count on speeds to compare with, and oneCore.front() is not reached on
  // this path.
  if (result.OneCoreSpeeds().empty()) {
    j["one_core"] = nullptr;
    j["all_core_over_one_core"] = nullptr;
    j["one_core_other_kinds"] = nullptr;
    return j;
  }
  j["one_core"] = OneCoreJson(result.oneCore.front(), mhz);
  const double oneMedian = SpreadOf(result.OneCoreSpeeds()).median;
  // Says how many times as fast as one core all the processors together were: medians of 12,000
  // and 1,000 give 12. The test for a median above 0 keeps a division by zero out of the document.
  j["all_core_over_one_core"] = oneMedian > 0 ? json(spread.median / oneMedian) : json(nullptr);
  json others = json::array();
  // Starts at 1 because figure 0 is already in one_core. With a single kind the array is empty,
  // which ResultOf takes to mean that there are no kinds to list separately.
  for (size_t f = 1; f < result.oneCore.size(); ++f) others.push_back(OneCoreJson(result.oneCore[f], mhz));
  j["one_core_other_kinds"] = std::move(others);
  return j;
}

// Differs from RunJson in what valid means: here it is the absence of wrong scenes, while a run
// asks result.Valid(). The same list also gives errors, the mismatches and both tallies of wrong
// rows, so these agree with one another.
nlohmann::ordered_json StressJson(const BenchmarkResult& result) {
  using json = nlohmann::ordered_json;
  const std::vector<double> speeds = result.Speeds();
  const Spread speed = SpreadOf(speeds);
  const std::vector<WrongScene> wrongScenes = result.WrongScenes();
  const PassCounts counts = CountPasses(result);
  json j = ContextJson(result.context);
  j["threads"] = result.context.threads;
  j["threads_started"] = result.context.StartedThreads();
  j["duration_seconds"] = result.context.duration.count();
  j["elapsed_seconds"] = result.elapsedSeconds;
  j["stopped_by"] = result.stopSignal ? json(SignalName(result.stopSignal)) : json(nullptr);
  j["valid"] = wrongScenes.empty();
  j["passes"] = counts.passes;
  j["failed_passes"] = counts.failedPasses;
  j["errors"] = wrongScenes.size();
  j["iterations"] = counts.iterations;
  j["unfinished_pass_iterations"] = counts.unfinishedIterations;
  // The complete passes' speeds summed up as run's are (none: null).
  j["median_million_iterations_per_second"] = speeds.empty() ? json(nullptr) : json(speed.median);
  j["min_million_iterations_per_second"] = speeds.empty() ? json(nullptr) : json(speed.min);
  j["max_million_iterations_per_second"] = speeds.empty() ? json(nullptr) : json(speed.max);
  j["pass_speeds"] = speeds;
  j["workers"] = WorkersJson(TotalWorkerTimes(result.runs));
  j["mismatches"] = WrongScenesJson(wrongScenes);
  json byProcessor = json::object();
  for (const auto& [processor, rows] : WrongRowsByProcessor(wrongScenes)) {
    // JSON keys are strings, so the processor number is written as text; a negative one, which
    // names no processor, goes under "unknown".
    byProcessor[processor >= 0 ? std::to_string(processor) : "unknown"] = rows;
  }
  j["wrong_rows_by_processor"] = byProcessor;
  json byKind = json::object();
  for (const auto& [processor, rows] : WrongRowsByProcessor(wrongScenes)) {
    const CoreKind* kind = KindListing(result.context.machine.coreKinds, processor);
    const std::string name = kind != nullptr ? kind->name : "unknown";
    // Several processors can belong to one kind, so their rows are added up: processors 0 and 1 of
    // the same kind with 2 and 3 wrong rows give 5. value(name, 0) supplies the 0 to start from
    // when the kind has no entry yet. Rows for which no kind is found are summed under "unknown".
    byKind[name] = byKind.value(name, 0) + rows;
  }
  j["wrong_rows_by_kind"] = byKind;
  return j;
}

nlohmann::ordered_json ScalingJson(const BenchmarkResult& result) {
  using json = nlohmann::ordered_json;
  const std::vector<WrongScene> wrongScenes = result.WrongScenes();
  json j = ContextJson(result.context);
  j["processors"] = result.context.threads;
  j["passes_per_count"] = result.context.passes;
  j["warmup_passes"] = result.context.warmupPasses;
  j["processor_order"] = result.context.processorOrder;
  json marks = json::array();
  for (const OrderMark& mark : result.context.orderMarks) {
    marks.push_back({{"threads", mark.threads}, {"kind", mark.kind}, {"smt", mark.smt}});
  }
  j["order_marks"] = std::move(marks);
  j["stopped_by"] = result.stopSignal ? json(SignalName(result.stopSignal)) : json(nullptr);
  j["valid"] = wrongScenes.empty();
  json list = json::array();
  // Thread counts that were not measured in full are left out. ResultOf takes the last row as the
  // one with the most threads, so the order CompleteRuns gives must be kept.
  for (const RunRecord* run : result.CompleteRuns()) {
    list.push_back({{"threads", run->threads},
                    {"million_iterations_per_second", run->speed},
                    {"speed_up", run->speedUp},
                    {"efficiency", run->efficiency},
                    {"pass_speeds", run->passSpeeds},
                    {"workers", WorkersJson(run->workers)}});
  }
  j["rows"] = list;
  j["mismatches"] = WrongScenesJson(wrongScenes);
  return j;
}

// Shared by the stress and scaling results. A wrong row whose processor is negative gets null
// there.
nlohmann::ordered_json WrongScenesJson(const std::vector<WrongScene>& list) {
  using json = nlohmann::ordered_json;
  json mismatches = json::array();
  for (const WrongScene& m : list) {
    json rows = json::array();
    for (const WrongRow& r : m.rows) {
      rows.push_back({{"row", r.row},
                      {"processor", r.processor >= 0 ? json(r.processor) : json(nullptr)},
                      {"expected", r.expected},
                      {"got", r.got}});
    }
    mismatches.push_back(
        {{"pass", m.pass}, {"scene", m.scene}, {"expected", m.expected}, {"got", m.got}, {"rows", rows}});
  }
  return mismatches;
}

// Commands are told apart by their text, and any other than stress and scaling is written as a
// run.
nlohmann::ordered_json ResultJson(const BenchmarkResult& result) {
  if (result.context.command == "stress") return StressJson(result);
  if (result.context.command == "scaling") return ScalingJson(result);
  return RunJson(result);
}


// The first result has no comparison, so the caller has to pass at least results.size() - 1 of
// them, in the order of the results: with three results, results[2] goes with comparisons[1].
nlohmann::ordered_json ComparisonJson(const std::vector<StoredResult>& results,
                                      const std::vector<Comparison>& comparisons, const std::string& version) {
  using ordered = nlohmann::ordered_json;
  ordered j;
  j["program"] = "orvmark";
  j["format"] = ResultFormat;
  j["version"] = version;
  j["command"] = "compare";
  j["significance_level"] = SignificanceLevel;
  ordered list = ordered::array();
  for (size_t i = 0; i < results.size(); ++i) {
    const StoredResult& r = results[i];
    const Spread s = SpreadOf(r.speeds);
    ordered one;
    one["file"] = r.file;
    one["program"] = r.program;
    one["command"] = r.command;
    one["version"] = r.version;
    one["kernel"] = r.kernel;
    one["processor"] = r.processor;
    one["machine"] = r.machine;
    one["ranks"] = r.ranks > 0 ? ordered(r.ranks) : ordered(nullptr);
    one["threads"] = r.threads;
    one["passes_per_speed"] = r.passesPerSpeed;
    one["valid"] = r.valid;
    one["speeds"] = r.speeds;
    one["median_million_iterations_per_second"] = s.median;
    one["min_million_iterations_per_second"] = s.min;
    one["max_million_iterations_per_second"] = s.max;
    one["variation_percent"] = s.variationPercent;
    one["measured_mhz_before"] = OrNull(r.mhzBefore);
    one["measured_mhz_after"] = OrNull(r.mhzAfter);
    one["one_core_speeds"] = r.oneCoreSpeeds.empty() ? ordered(nullptr) : ordered(r.oneCoreSpeeds);
    // Median is called only where there are speeds; an empty list becomes null in both one-core
    // keys.
    one["one_core_median_million_iterations_per_second"] =
        r.oneCoreSpeeds.empty() ? ordered(nullptr) : ordered(Median(r.oneCoreSpeeds));
    ordered kinds = ordered::array();
    for (const auto& [kind, speeds] : r.oneCoreKinds) {
      kinds.push_back({{"kind", kind}, {"speeds", speeds}, {"median_million_iterations_per_second", Median(speeds)}});
    }
    one["one_core_kinds"] = std::move(kinds);
    if (i == 0) {
      one["against_first"] = nullptr;
    } else {
      const Comparison& c = comparisons[i - 1];
      ordered against = SpeedComparisonJson(c.allCores);
      against["one_core"] = c.oneCore ? SpeedComparisonJson(*c.oneCore) : ordered(nullptr);
      ordered kindComparisons = ordered::array();
      for (const auto& [kind, kindComparison] : c.oneCoreKinds) {
        // The double braces make an object with the one key kind. update then adds the
        // comparison's keys behind it, which keeps kind first in the text.
        ordered entry = {{"kind", kind}};
        entry.update(SpeedComparisonJson(kindComparison));
        kindComparisons.push_back(std::move(entry));
      }
      against["one_core_kinds"] = std::move(kindComparisons);
      against["warnings"] = c.warnings;
      against["notes"] = c.notes;
      one["against_first"] = std::move(against);
    }
    list.push_back(std::move(one));
  }
  j["results"] = std::move(list);
  return j;
}

}  // namespace orv::cli
