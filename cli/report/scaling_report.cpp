#include "cli/report/scaling_report.h"

#include <cstdio>

#include "cli/report/json_report.h"
#include "cli/report/statistics.h"

namespace orv::cli {

void CompleteScalingRows(std::vector<ScalingRow>& rows) {
  for (ScalingRow& row : rows) row.speed = Median(row.passSpeeds);
  if (rows.empty()) return;
  const double single = rows.front().speed / rows.front().threads;
  for (ScalingRow& row : rows) {
    row.speedUp = single > 0 ? row.speed / single : 0;
    row.efficiency = row.threads > 0 ? row.speedUp / row.threads : 0;
  }
}

std::string ScalingTableText(const std::vector<ScalingRow>& rows) {
  std::string text = "Threads   M iterations/s   Speed-up   Efficiency\n";
  text += "-----------------------------------------------\n";
  for (const ScalingRow& row : rows) {
    char line[128];
    std::snprintf(line, sizeof line, "%7d   %14.1f   %8.2f   %9.1f%%\n", row.threads, row.speed, row.speedUp,
                  row.efficiency * 100);
    text += line;
  }
  return text;
}

std::string ScalingProgressText(const ScalingProgress& progress) {
  char text[160];
  char speedText[48] = "";
  if (progress.lastSpeed > 0) std::snprintf(speedText, sizeof speedText, " | %.1f M iterations/s", progress.lastSpeed);
  std::snprintf(text, sizeof text, "scaling %d thread%s (%d of %d), pass %d of %d%s", progress.threads,
                progress.threads == 1 ? "" : "s", progress.count, progress.counts, progress.pass, progress.passes,
                speedText);
  return text;
}

std::string ScalingMismatchText(const SceneMismatch& mismatch, int threads) {
  return MismatchText(mismatch) + " (" + std::to_string(threads) + (threads == 1 ? " thread)" : " threads)");
}

nlohmann::ordered_json ScalingJson(const ScalingSetup& setup, const std::vector<ScalingRow>& rows,
                                   const std::vector<SceneMismatch>& mismatches, int stopSignal) {
  using json = nlohmann::ordered_json;
  json j = ContextJson(setup.context);
  j["processors"] = setup.processors;
  j["passes_per_count"] = setup.passes;
  j["stopped_by"] = stopSignal ? json(SignalName(stopSignal)) : json(nullptr);
  j["valid"] = mismatches.empty();
  json list = json::array();
  for (const ScalingRow& row : rows) {
    list.push_back({{"threads", row.threads},
                    {"million_iterations_per_second", row.speed},
                    {"speed_up", row.speedUp},
                    {"efficiency", row.efficiency},
                    {"pass_speeds", row.passSpeeds}});
  }
  j["rows"] = list;
  j["mismatches"] = MismatchesJson(mismatches);
  return j;
}

}  // namespace orv::cli
