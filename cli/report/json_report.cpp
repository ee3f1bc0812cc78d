#include "cli/report/json_report.h"

#include "cli/report/scaling_report.h"
#include "cli/report/statistics.h"
#include "cli/report/stress_report.h"

namespace orv::cli {

nlohmann::ordered_json ContextJson(const ResultContext& context) {
  return {
      {"program", "orvmark"},
      {"format", ResultFormat},
      {"version", context.version},
      {"processor", context.processor},
      {"command", context.command},
      {"kernel", std::string(FactsOf(context.kernel).name)},
  };
}

nlohmann::ordered_json RunJson(const BenchmarkResult& result) {
  using json = nlohmann::ordered_json;
  json runs = json::array();
  for (const RunRecord& run : result.runs) {
    json mismatches = json::array();
    for (const Mismatch& m : run.mismatches) {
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
  const std::vector<double> speeds = result.Speeds();
  const Spread spread = SpreadOf(speeds);
  json j = ContextJson(result.context);
  const ResultContext& context = result.context;
  j["logical_processors"] = context.usedProcessors;
  j["available_logical_processors"] = context.availableProcessors;
  j["cpu_quota_processors"] = context.quotaProcessors ? json(*context.quotaProcessors) : json(nullptr);
  j["threads"] = context.threads;
  j["threads_started"] = context.StartedThreads();
  j["passes"] = context.passes;
  j["iterations"] = result.Iterations();
  j["expected_iterations"] = result.ExpectedIterations();
  j["valid"] = result.Valid();
  j["runs"] = std::move(runs);
  j["median_million_iterations_per_second"] = spread.median;
  j["min_million_iterations_per_second"] = spread.min;
  j["max_million_iterations_per_second"] = spread.max;
  j["spread_percent"] = spread.rangePercent;
  j["variation_percent"] = spread.variationPercent;
  return j;
}

nlohmann::ordered_json ResultJson(const BenchmarkResult& result) {
  if (result.context.command == "stress") return StressJson(result);
  if (result.context.command == "scaling") return ScalingJson(result);
  return RunJson(result);
}

}  // namespace orv::cli
