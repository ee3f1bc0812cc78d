/*
 * Builds the JSON for a result out of ordered objects, so keys appear in the order they are added
 * here. The context's command picks the builder; the one for a run starts from the context block,
 * which holds the machine object, and appends its own keys. A value that is not known keeps its
 * key and is written as null, so scripts can look up the same keys in every run's result.
 */
#include "cli/report/json_report.h"

#include <algorithm>

#include "cli/report/scaling_report.h"
#include "cli/report/statistics.h"
#include "cli/report/stress_report.h"

namespace orv::cli {

namespace {

using json = nlohmann::ordered_json;

// Both branches are made json so that the conditional has one type. Only presence is tested: an
// optional holding false or 0 is written as that value, not as null.
template <typename T>
json OrNull(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

// Serves the all-core and the one-core runs alike, so both lists have the same shape.
json RunsJson(const std::vector<RunRecord>& records) {
  // A default json would be null; starting from an array makes an empty list come out as []. The
  // mismatches below need the same.
  json runs = json::array();
  for (const RunRecord& run : records) {
    json mismatches = json::array();
    for (const Mismatch& m : run.mismatches) {
      // A braced list of pairs that each begin with a string becomes an object. A mismatch over
      // all scenes gets a null scene, so that the marker AllScenes is not taken for a scene
      // number.
      mismatches.push_back({{"pass", m.pass},
                            {"scene", m.scene == Mismatch::AllScenes ? json(nullptr) : json(m.scene)},
                            {"expected", m.expected},
                            {"got", m.got}});
    }
    runs.push_back({{"seconds", run.Seconds()},
                    {"nanoseconds", run.nanoseconds},
                    {"iterations", run.iterations},
                    {"million_iterations_per_second", run.speed},
                    {"valid", run.Valid()},
                    {"mismatches", std::move(mismatches)}});
  }
  return runs;
}

}  // namespace

// Facts held as optionals go through OrNull, the others are written directly. A new field must
// keep to this, and its place in the list is its place in the output.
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
      {"l1d_bytes", OrNull(m.l1dBytes)},
      {"l2_bytes", OrNull(m.l2Bytes)},
      {"l3_bytes", OrNull(m.l3Bytes)},
      {"base_mhz", OrNull(m.baseMhz)},
      {"max_mhz", OrNull(m.maxMhz)},
      {"governor", OrNull(m.governor)},
      {"boost", OrNull(m.boost)},
      {"memory_bytes", OrNull(m.memoryBytes)},
      {"cpu_quota_processors", OrNull(m.cpuQuotaProcessors)},
      {"os_release", OrNull(m.osRelease)},
      {"virtual_machine", OrNull(m.virtualMachine)},
      {"measured_mhz_before", OrNull(m.measuredMhzBefore)},
      {"measured_mhz_after", OrNull(m.measuredMhzAfter)},
      {"build", {{"version", m.build.version}, {"compiler", m.build.compiler},
                 {"compiler_version", m.build.compilerVersion}}},
      {"instruction_set", m.instructionSet},
  };
}

// Returned by value so that a caller can go on adding keys to it, as RunJson does; these keys then
// come first.
nlohmann::ordered_json ContextJson(const ResultContext& context) {
  return {
      {"program", "orvmark"},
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
  j["warmup_passes"] = context.warmupPasses;
  j["iterations"] = result.Iterations();
  j["expected_iterations"] = result.ExpectedIterations();
  j["valid"] = result.Valid();
  // The list was built at the top and is moved in here, so runs must not be read after this line.
  j["runs"] = std::move(runs);
  j["median_million_iterations_per_second"] = spread.median;
  j["min_million_iterations_per_second"] = spread.min;
  j["max_million_iterations_per_second"] = spread.max;
  j["spread_percent"] = spread.rangePercent;
  j["variation_percent"] = spread.variationPercent;
  j["iterations_per_cycle_per_processor"] = OrNull(IterationsPerCycle(spread.median, result.UsedProcessors(), mhz));
  // Without one-core runs both keys are still written, as null. The return also guards the code
  // below, where front() needs at least one run.
  if (result.oneCoreRuns.empty()) {
    j["one_core"] = nullptr;
    j["all_core_over_one_core"] = nullptr;
    return j;
  }
  const Spread one = SpreadOf(result.OneCoreSpeeds());
  const auto valid = [](const RunRecord& r) { return r.Valid(); };
  // Takes the fewest threads that any one-core run had: runs with 1, 0 and 1 give 0, so a single
  // run without its thread shows in the result.
  int started = result.oneCoreRuns.front().threads;
  for (const RunRecord& run : result.oneCoreRuns) started = std::min(started, run.threads);
  // The "threads" of 1 is what was asked for, and "threads_started" what came of it. "valid" here
  // speaks for the one-core runs alone and turns false with a single bad one.
  j["one_core"] = {
      {"threads", 1},
      {"threads_started", started},
      {"valid", std::all_of(result.oneCoreRuns.begin(), result.oneCoreRuns.end(), valid)},
      {"runs", RunsJson(result.oneCoreRuns)},
      {"median_million_iterations_per_second", one.median},
      {"min_million_iterations_per_second", one.min},
      {"max_million_iterations_per_second", one.max},
      {"spread_percent", one.rangePercent},
      {"variation_percent", one.variationPercent},
      {"iterations_per_cycle_per_processor", OrNull(IterationsPerCycle(one.median, 1, mhz))},
  };
  // Medians of 7600 and 950 give 8. A one-core median of zero gives null instead of a division by
  // zero.
  j["all_core_over_one_core"] = one.median > 0 ? json(spread.median / one.median) : json(nullptr);
  return j;
}

// Any command other than "stress" and "scaling" ends in RunJson, so a new command with a result of
// its own shape needs its own test before that last line.
nlohmann::ordered_json ResultJson(const BenchmarkResult& result) {
  if (result.context.command == "stress") return StressJson(result);
  if (result.context.command == "scaling") return ScalingJson(result);
  return RunJson(result);
}

}  // namespace orv::cli
