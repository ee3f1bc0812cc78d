/*
 * Reports a stress test as a progress line, a summary, JSON and an exit code. The summary and the
 * JSON take their totals from CountPasses, their speeds from SpreadOf and their processor counts
 * from RowsByProcessor, so the two agree on the same result. MismatchText and MismatchesJson also
 * serve the scaling report, so a change to either shows there too. The functions only read the
 * result and keep no state.
 */
#include "cli/report/stress_report.h"

#include <signal.h>

#include <cstdio>
#include <map>

#include "cli/host/exit_codes.h"
#include "cli/report/json_report.h"
#include "cli/report/duration.h"
#include "cli/report/statistics.h"
#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

// Faulty rows counted per processor; -1 for rows whose processor is unknown.
std::map<int, int> RowsByProcessor(const std::vector<SceneMismatch>& wrongScenes) {
  std::map<int, int> counts;
  for (const SceneMismatch& m : wrongScenes) {
    // A processor seen for the first time starts at 0. The counts are of rows, not scenes: one
    // wrong scene with three faulty rows adds three, and one without rows adds nothing.
    for (const WrongRow& r : m.rows) ++counts[r.processor];
  }
  return counts;
}

// What the summary and the JSON say of the passes: the complete ones, the
// ones with a wrong scene (the unfinished last one included), every
// iteration counted, in complete passes or not, and those of them in the
// scenes of an unfinished last pass.
struct PassCounts {
  int passes = 0;
  int failedPasses = 0;
  bool unfinished = false;
  uint64_t iterations = 0;
  uint64_t unfinishedIterations = 0;
};

// Each run record stands for one pass here. Completeness and failure are counted independently, so
// failedPasses can exceed passes: a test with just an unfinished pass that holds a wrong scene
// gives 0 passes and 1 failed.
PassCounts CountPasses(const BenchmarkResult& result) {
  PassCounts counts;
  for (const RunRecord& run : result.runs) {
    if (run.complete) ++counts.passes;
    if (!run.wrongScenes.empty()) ++counts.failedPasses;
    counts.iterations += run.iterations;
    if (!run.complete) {
      counts.unfinished = true;
      // These iterations are already in the total above, so the two figures must not be added
      // together.
      counts.unfinishedIterations += run.iterations;
    }
  }
  return counts;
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
  // At most four rows are named to keep the line short. With six rows, four are listed and " and 2
  // more rows" follows; with four or fewer, nothing is added.
  const size_t shown = mismatch.rows.size() < 4 ? mismatch.rows.size() : 4;
  for (size_t i = 0; i < shown; ++i) {
    const WrongRow& r = mismatch.rows[i];
    text += i == 0 ? "; " : ", ";
    text += "row " + std::to_string(r.row) + " on ";
    text += r.processor >= 0 ? "processor " + std::to_string(r.processor) : std::string("an unknown processor");
    text += " (expected " + std::to_string(r.expected) + ", got " + std::to_string(r.got) + ")";
  }
  if (mismatch.rows.size() > shown) text += " and " + Counted(mismatch.rows.size() - shown, "more row", "more rows");
  return text;
}

std::string StressProgressText(std::chrono::seconds elapsed, std::chrono::seconds duration, int passes,
                               double speed, int errors) {
  char text[160];
  char speedText[48] = "";
  // Stays empty while there is no speed yet, which drops the leading bar as well as the number.
  if (speed > 0) std::snprintf(speedText, sizeof speedText, " | %.1f M iterations/s", speed);
  // The strings behind the c_str() calls are temporaries that live until the end of this
  // statement, so the pointers must not be kept for later use.
  std::snprintf(text, sizeof text, "stress %s elapsed, %s left | %s%s | %s", ClockText(elapsed).c_str(),
                ClockText(duration - elapsed).c_str(), Counted(static_cast<uint64_t>(passes), "pass", "passes").c_str(),
                speedText, Counted(static_cast<uint64_t>(errors), "error", "errors").c_str());
  return text;
}

std::string StressSummaryText(const BenchmarkResult& result) {
  const std::vector<double> speeds = result.Speeds();
  const Spread speed = SpreadOf(speeds);
  const std::vector<SceneMismatch> wrongScenes = result.WrongScenes();
  const PassCounts counts = CountPasses(result);
  const int errors = static_cast<int>(wrongScenes.size());
  const ResultContext& setup = result.context;
  char line[256];
  std::string text;
  const std::string stopped = result.stopSignal ? ", stopped by " + SignalName(result.stopSignal) : "";
  // A string of its own gives the terminated text that %s needs below.
  const std::string kernel(FactsOf(setup.kernel).name);
  const int started = setup.StartedThreads();
  // Empty when every thread started. With 6 of 8 started the line reads "6 of 8 threads started",
  // otherwise just "8 threads".
  const std::string startedOf = started < setup.threads ? std::to_string(started) + " of " : std::string();
  // The elapsed time is cut to whole seconds, not rounded: 59.9 is shown as 59 seconds.
  std::snprintf(line, sizeof line, "Stress test: %s kernel, %s%d thread%s, %s of %s%s\n", kernel.c_str(),
                startedOf.c_str(), setup.threads,
                setup.threads == 1 ? "" : (startedOf.empty() ? "s" : "s started"),
                ClockText(std::chrono::seconds(static_cast<long long>(result.elapsedSeconds))).c_str(),
                ClockText(setup.duration).c_str(), stopped.c_str());
  text += line;
  // The scenes of an unfinished last pass are counted and checked, but make no pass.
  text += "Passes:      " + std::to_string(counts.passes) + (counts.unfinished ? ", and 1 unfinished" : "") + "\n";
  text += "Iterations:  " + Grouped(counts.iterations);
  if (counts.unfinished) text += " (" + Grouped(counts.unfinishedIterations) + " of them in the unfinished pass)";
  text += "\n";
  std::snprintf(line, sizeof line, "Errors:      %d wrong scene%s in %d pass%s\n", errors, errors == 1 ? "" : "s",
                counts.failedPasses, counts.failedPasses == 1 ? "" : "es");
  text += line;
  // SpreadOf gives zeros for an empty list, which would read like measured speeds, so this case
  // gets words instead.
  if (speeds.empty()) {
    text += "Speed:       no complete pass\n";
  } else {
    std::snprintf(line, sizeof line, "Speed:       min %.1f, median %.1f, max %.1f M iterations/s\n", speed.min,
                  speed.median, speed.max);
    text += line;
  }
  // The map is sorted by processor number, so rows of an unknown processor, stored under -1, come
  // first.
  const std::map<int, int> byProcessor = RowsByProcessor(wrongScenes);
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
  // The verdict depends on the wrong scenes alone. A test that was stopped early, or has no
  // complete pass, still gets "every count exact" if no scene was wrong.
  text += errors == 0 ? "Result:      every count exact\n" : "Result:      WRONG COUNTS\n";
  return text;
}

nlohmann::ordered_json StressJson(const BenchmarkResult& result) {
  using json = nlohmann::ordered_json;
  const std::vector<double> speeds = result.Speeds();
  const Spread speed = SpreadOf(speeds);
  const std::vector<SceneMismatch> wrongScenes = result.WrongScenes();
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
  // Null tells a reader of the JSON that there was nothing to measure, which a speed of 0 would
  // not.
  if (speeds.empty()) {
    j["million_iterations_per_second"] = nullptr;
  } else {
    j["million_iterations_per_second"] = {{"min", speed.min}, {"median", speed.median}, {"max", speed.max}};
  }
  j["pass_speeds"] = speeds;
  j["mismatches"] = MismatchesJson(wrongScenes);
  json byProcessor = json::object();
  for (const auto& [processor, rows] : RowsByProcessor(wrongScenes)) {
    // JSON keys are strings, so -1 becomes "unknown". The ordered object keeps the order of
    // insertion, which leaves processor 2 before 10 where sorting by text would swap them.
    byProcessor[processor >= 0 ? std::to_string(processor) : "unknown"] = rows;
  }
  j["wrong_rows_by_processor"] = byProcessor;
  return j;
}

nlohmann::ordered_json MismatchesJson(const std::vector<SceneMismatch>& list) {
  using json = nlohmann::ordered_json;
  // Made an array explicitly so that an empty list is written as [] and not as null; the rows
  // below are treated the same way.
  json mismatches = json::array();
  for (const SceneMismatch& m : list) {
    json rows = json::array();
    for (const WrongRow& r : m.rows) {
      // An unknown processor becomes null here, so the internal -1 does not reach the JSON.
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

int StressExitCode(const BenchmarkResult& result) {
  // The signal takes precedence: a stopped test returns the signal's code even when it found wrong
  // scenes, so a caller has to look at the report for those.
  if (result.stopSignal) return ExitCodeForSignal(result.stopSignal);
  return result.Valid() ? ExitValid : ExitInvalid;
}

}  // namespace orv::cli
