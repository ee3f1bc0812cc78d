#include "cli/report/json_report.h"

namespace orv::cli {

nlohmann::ordered_json ResultJson(const BenchmarkResult& result) {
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
                    {"million_iterations_per_second", run.MillionIterationsPerSecond()},
                    {"valid", run.Valid()},
                    {"mismatches", std::move(mismatches)}});
  }
  const std::vector<double> speeds = result.Speeds();
  const Spread spread = SpreadOf(speeds);
  return {
      {"program", "orvmark"},
      {"version", result.version},
      {"processor", result.processor},
      {"logical_processors", result.usedProcessors},
      {"available_logical_processors", result.availableProcessors},
      {"cpu_quota_processors", result.quotaProcessors ? json(*result.quotaProcessors) : json(nullptr)},
      {"kernel", std::string(FactsOf(result.kernel).name)},
      {"threads", result.threads},
      {"threads_started", result.threadsStarted},
      {"passes", result.passes},
      {"iterations", result.Iterations()},
      {"expected_iterations", result.ExpectedIterations()},
      {"valid", result.Valid()},
      {"runs", std::move(runs)},
      {"median_million_iterations_per_second", spread.median},
      {"min_million_iterations_per_second", spread.min},
      {"max_million_iterations_per_second", spread.max},
      {"spread_percent", spread.rangePercent},
      {"variation_percent", spread.variationPercent},
  };
}

}  // namespace orv::cli
