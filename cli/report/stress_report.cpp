#include "cli/report/stress_report.h"

#include <signal.h>

#include <cstdio>
#include <map>

#include "cli/host/signals.h"
#include "cli/report/duration.h"
#include "cli/report/statistics.h"

namespace orv::cli {
namespace {

// Faulty rows counted per processor; -1 for rows whose processor is unknown.
std::map<int, int> RowsByProcessor(const StressResult& result) {
  std::map<int, int> counts;
  for (const SceneMismatch& m : result.mismatches) {
    for (const WrongRow& r : m.rows) ++counts[r.processor];
  }
  return counts;
}

std::string WithThousands(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

}  // namespace

std::string SignalName(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGHUP) return "SIGHUP";
  return "signal " + std::to_string(signal);
}

std::string MismatchText(const SceneMismatch& mismatch) {
  std::string text = "wrong count: pass " + std::to_string(mismatch.pass) + ", scene " +
                     std::to_string(mismatch.scene) + ": expected " + std::to_string(mismatch.expected) +
                     ", got " + std::to_string(mismatch.got);
  const size_t shown = mismatch.rows.size() < 4 ? mismatch.rows.size() : 4;
  for (size_t i = 0; i < shown; ++i) {
    const WrongRow& r = mismatch.rows[i];
    text += i == 0 ? "; " : ", ";
    text += "row " + std::to_string(r.row) + " on ";
    text += r.processor >= 0 ? "processor " + std::to_string(r.processor) : std::string("an unknown processor");
    text += " (expected " + std::to_string(r.expected) + ", got " + std::to_string(r.got) + ")";
  }
  if (mismatch.rows.size() > shown) text += " and " + std::to_string(mismatch.rows.size() - shown) + " more rows";
  return text;
}

std::string StressProgressText(std::chrono::seconds elapsed, std::chrono::seconds duration, int passes,
                               double speed, int errors) {
  char text[160];
  char speedText[48] = "";
  if (speed > 0) std::snprintf(speedText, sizeof speedText, " | %.1f M iterations/s", speed);
  std::snprintf(text, sizeof text, "stress %s elapsed, %s left | %d passes%s | %d errors", ClockText(elapsed).c_str(),
                ClockText(duration - elapsed).c_str(), passes, speedText, errors);
  return text;
}

std::string StressSummaryText(const StressSetup& setup, const StressResult& result) {
  const SpeedStats speed = StatsOf(result.passSpeeds);
  const int errors = static_cast<int>(result.mismatches.size());
  char line[256];
  std::string text;
  const std::string stopped = result.stopSignal ? ", stopped by " + SignalName(result.stopSignal) : "";
  const std::string started =
      result.threadsStarted > 0 && result.threadsStarted < setup.threads ? std::to_string(result.threadsStarted) + " of "
                                                                          : std::string();
  std::snprintf(line, sizeof line, "Stress test: %s kernel, %s%d thread%s, %s of %s%s\n", setup.kernel.c_str(),
                started.c_str(), setup.threads,
                setup.threads == 1 ? "" : (started.empty() ? "s" : "s started"),
                ClockText(std::chrono::seconds(static_cast<long long>(result.elapsedSeconds))).c_str(),
                ClockText(setup.duration).c_str(), stopped.c_str());
  text += line;
  std::snprintf(line, sizeof line, "Passes:      %d\nIterations:  %s\n", result.passes,
                WithThousands(result.iterations).c_str());
  text += line;
  std::snprintf(line, sizeof line, "Errors:      %d wrong scene%s in %d pass%s\n", errors, errors == 1 ? "" : "s",
                result.failedPasses, result.failedPasses == 1 ? "" : "es");
  text += line;
  if (result.passSpeeds.empty()) {
    text += "Speed:       no complete pass\n";
  } else {
    std::snprintf(line, sizeof line, "Speed:       min %.1f, median %.1f, max %.1f M iterations/s\n", speed.min,
                  speed.median, speed.max);
    text += line;
  }
  const std::map<int, int> byProcessor = RowsByProcessor(result);
  if (!byProcessor.empty()) {
    text += "Wrong rows:  ";
    bool first = true;
    for (const auto& [processor, rows] : byProcessor) {
      if (!first) text += ", ";
      first = false;
      text += processor >= 0 ? "processor " + std::to_string(processor) : std::string("unknown processor");
      text += ": " + std::to_string(rows);
    }
    text += "\n";
  }
  text += errors == 0 ? "Result:      every count exact\n" : "Result:      WRONG COUNTS\n";
  return text;
}

nlohmann::ordered_json StressJson(const StressSetup& setup, const StressResult& result) {
  using json = nlohmann::ordered_json;
  const SpeedStats speed = StatsOf(result.passSpeeds);
  json j;
  j["program"] = "orvmark";
  j["version"] = setup.version;
  j["processor"] = setup.processor;
  j["command"] = "stress";
  j["kernel"] = setup.kernel;
  j["threads"] = setup.threads;
  j["threads_started"] = result.threadsStarted;
  j["duration_seconds"] = setup.duration.count();
  j["elapsed_seconds"] = result.elapsedSeconds;
  j["stopped_by"] = result.stopSignal ? json(SignalName(result.stopSignal)) : json(nullptr);
  j["valid"] = result.mismatches.empty();
  j["passes"] = result.passes;
  j["failed_passes"] = result.failedPasses;
  j["errors"] = result.mismatches.size();
  j["iterations"] = result.iterations;
  if (result.passSpeeds.empty()) {
    j["million_iterations_per_second"] = nullptr;
  } else {
    j["million_iterations_per_second"] = {{"min", speed.min}, {"median", speed.median}, {"max", speed.max}};
  }
  j["pass_speeds"] = result.passSpeeds;
  j["mismatches"] = MismatchesJson(result.mismatches);
  json byProcessor = json::object();
  for (const auto& [processor, rows] : RowsByProcessor(result)) {
    byProcessor[processor >= 0 ? std::to_string(processor) : "unknown"] = rows;
  }
  j["wrong_rows_by_processor"] = byProcessor;
  return j;
}

nlohmann::ordered_json MismatchesJson(const std::vector<SceneMismatch>& list) {
  using json = nlohmann::ordered_json;
  json mismatches = json::array();
  for (const SceneMismatch& m : list) {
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

int StressExitCode(const StressResult& result) {
  if (result.stopSignal) return ExitCodeForSignal(result.stopSignal);
  return result.mismatches.empty() ? 0 : 1;
}

}  // namespace orv::cli
