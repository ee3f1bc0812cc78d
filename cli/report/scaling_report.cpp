/*
 * Derives the scaling figures from the pass speeds and presents them as a table, a progress line
 * and JSON. CompleteScalingRuns has to run before ScalingTableText and ScalingJson, which read the
 * stored figures and calculate none themselves.
 */
#include "cli/report/scaling_report.h"

#include <cstdio>

#include "cli/report/json_report.h"
#include "cli/report/statistics.h"

namespace orv::cli {

void CompleteScalingRuns(std::vector<RunRecord>& runs) {
  const RunRecord* single = nullptr;
  // The medians need a loop of their own because the comparison below starts from one of them.
  // Incomplete runs are left unchanged and cannot become the baseline.
  for (RunRecord& run : runs) {
    if (!run.complete) continue;
    run.speed = Median(run.passSpeeds);
    if (!single) single = &run;
  }
  if (!single) return;
  // With 100 for one thread and 320 for four, the speed-up is 3.2 and the efficiency 0.8. Dividing
  // by the thread count puts the baseline at one thread even if the first complete run used more.
  const double perThread = single->speed / single->threads;
  for (RunRecord& run : runs) {
    if (!run.complete) continue;
    // A baseline of zero gives a speed-up of 0 instead of a division by zero, and the efficiency
    // follows it to 0.
    run.speedUp = perThread > 0 ? run.speed / perThread : 0;
    run.efficiency = run.threads > 0 ? run.speedUp / run.threads : 0;
  }
}

std::string ScalingTableText(const BenchmarkResult& result) {
  std::string text = "Threads   M iterations/s   Speed-up   Efficiency\n";
  text += "-----------------------------------------------\n";
  for (const RunRecord* run : result.CompleteRuns()) {
    char line[128];
    // Efficiency is stored as a fraction and becomes a percentage only here: 0.8 prints as 80.0%,
    // while the JSON holds 0.8.
    std::snprintf(line, sizeof line, "%7d   %14.1f   %8.2f   %9.1f%%\n", run->threads, run->speed, run->speedUp,
                  run->efficiency * 100);
    text += line;
  }
  return text;
}

std::string ScalingProgressText(const ScalingProgress& progress) {
  char text[160];
  char speedText[48] = "";
  // The separator is part of speedText, so both vanish together when there is no speed.
  if (progress.lastSpeed > 0) std::snprintf(speedText, sizeof speedText, " | %.1f M iterations/s", progress.lastSpeed);
  std::snprintf(text, sizeof text, "scaling %d thread%s (%d of %d), pass %d of %d%s", progress.threads,
                progress.threads == 1 ? "" : "s", progress.count, progress.counts, progress.pass, progress.passes,
                speedText);
  return text;
}

std::string ScalingMismatchText(const SceneMismatch& mismatch, int threads) {
  return MismatchText(mismatch) + " (" + std::to_string(threads) + (threads == 1 ? " thread)" : " threads)");
}

nlohmann::ordered_json ScalingJson(const BenchmarkResult& result) {
  using json = nlohmann::ordered_json;
  const std::vector<SceneMismatch> wrongScenes = result.WrongScenes();
  json j = ContextJson(result.context);
  j["processors"] = result.context.threads;
  j["passes_per_count"] = result.context.passes;
  j["warmup_passes"] = result.context.warmupPasses;
  // A stopSignal of 0 means no signal ended the measurement, and gives null.
  j["stopped_by"] = result.stopSignal ? json(SignalName(result.stopSignal)) : json(nullptr);
  j["valid"] = wrongScenes.empty();
  json list = json::array();
  for (const RunRecord* run : result.CompleteRuns()) {
    list.push_back({{"threads", run->threads},
                    {"million_iterations_per_second", run->speed},
                    {"speed_up", run->speedUp},
                    {"efficiency", run->efficiency},
                    {"pass_speeds", run->passSpeeds}});
  }
  j["rows"] = list;
  j["mismatches"] = MismatchesJson(wrongScenes);
  return j;
}

}  // namespace orv::cli
