/*
 * Turns the facts of a stress run into plain text, returned as strings; nothing here prints or
 * keeps state. The header comes from the context and processor list, the progress line from plain
 * numbers, and the summary from a whole BenchmarkResult, whose passes, wrong scenes and speeds are
 * first condensed by helpers such as CountPasses and SpreadOf. The message for a wrong scene and
 * the summary both name processors through ProcessorOfKindText, so a core reads the same in each.
 * Times go through ClockText and counts with their nouns through Counted.
 */
#include "cli/report/stress_report.h"

#include <cstdio>
#include <map>

#include "cli/engine/statistics.h"
#include "cli/host/signals.h"
#include "cli/report/machine_report.h"
#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

// A pass that took over this many times the median's time: the process was
// stopped (Ctrl-Z, a debugger) or starved by other work, and the summary says
// so beside the speeds.
constexpr double StoppedPassFactor = 3.0;

}  // namespace

std::string StressHeaderText(const ResultContext& context, const std::vector<int>& processors) {
  std::string text = "orvmark " + context.version + " stress test\n";
  text += "Processor:  " + context.processor + "\n";
  // The labels written here fill 12 characters with their padding, the same number that is passed
  // on for the machine's lines.
  text += MachineLines(context.machine, 12);
  text += "Kernel:     " + KernelText(context.kernel, context.machine.instructionSet) + "\n";
  // Worker i runs on processors[i % size].
  std::vector<int> used = processors;
  // Processors past the thread count get no worker, so they are cut from the list: 4 threads on 8
  // given processors name the first 4. With more threads than processors the list stays whole, as
  // the workers wrap around it.
  if (static_cast<int>(used.size()) > context.threads) used.resize(static_cast<size_t>(context.threads));
  text += "Threads:    " + std::to_string(context.threads) + " on " +
          (used.size() == 1 ? "processor " : "processors ") + ProcessorList(used) + "\n";
  text += "Duration:   " + ClockText(context.duration) + ", every scene checked; Ctrl-C ends it early\n";
  return text;
}

std::string ProcessorOfKindText(int processor, const MachineFacts& machine) {
  if (processor < 0) return "an unknown processor";
  std::string text = "processor " + std::to_string(processor);
  const CoreKind* kind = KindListing(machine.coreKinds, processor);
  // The kind is added only where it tells cores apart, and only if the processor was found in a
  // listed kind; otherwise the bare number stands.
  if (machine.coreKinds.size() > 1 && kind != nullptr) text += " (" + kind->name + ")";
  return text;
}

std::string WrongSceneText(const WrongScene& mismatch, const MachineFacts& machine) {
  std::string text = "wrong count: pass " + std::to_string(mismatch.pass) + ", scene " +
                     std::to_string(mismatch.scene) + ": expected " + std::to_string(mismatch.expected) +
                     ", got " + std::to_string(mismatch.got);
  // At most four rows are spelled out to keep the message to one readable line; of 6 wrong rows, 4
  // are shown and the rest become "and 2 more rows".
  const size_t shown = mismatch.rows.size() < 4 ? mismatch.rows.size() : 4;
  for (size_t i = 0; i < shown; ++i) {
    const WrongRow& r = mismatch.rows[i];
    text += i == 0 ? "; " : ", ";
    text += "row " + std::to_string(r.row) + " on ";
    text += ProcessorOfKindText(r.processor, machine);
    text += " (expected " + std::to_string(r.expected) + ", got " + std::to_string(r.got) + ")";
  }
  if (mismatch.rows.size() > shown) text += " and " + Counted(mismatch.rows.size() - shown, "more row", "more rows");
  return text;
}

std::string StressProgressText(std::chrono::seconds elapsed, std::chrono::seconds duration, int passes,
                               double speed, int errors) {
  char text[160];
  // Stays empty while there is no speed, so that the field vanishes together with its leading bar.
  char speedText[48] = "";
  if (speed > 0) std::snprintf(speedText, sizeof speedText, " | speed %.1f M iterations/s", speed);
  // Once elapsed passes duration the difference is negative, which ClockText shows as 0:00.
  std::snprintf(text, sizeof text, "stress %s elapsed, %s left | %s%s | %s", ClockText(elapsed).c_str(),
                ClockText(duration - elapsed).c_str(), Counted(static_cast<uint64_t>(passes), "pass", "passes").c_str(),
                speedText, Counted(static_cast<uint64_t>(errors), "error", "errors").c_str());
  return text;
}

std::string StressSummaryText(const BenchmarkResult& result) {
  const std::vector<double> speeds = result.Speeds();
  const Spread speed = SpreadOf(speeds);
  const std::vector<WrongScene> wrongScenes = result.WrongScenes();
  const PassCounts counts = CountPasses(result);
  const int errors = static_cast<int>(wrongScenes.size());
  const ResultContext& setup = result.context;
  char line[256];
  std::string text;
  const std::string stopped = result.stopSignal ? ", stopped by " + SignalName(result.stopSignal) : "";
  const std::string kernel(FactsOf(setup.kernel).name);
  const int started = setup.StartedThreads();
  // Filled only when fewer threads started than were asked for, giving "6 of 8 threads started";
  // otherwise the line says just "8 threads". The same string, empty or not, decides below whether
  // the word "started" follows.
  const std::string startedOf = started < setup.threads ? std::to_string(started) + " of " : std::string();
  // The cast drops the fraction of a second: 59.9 elapsed seconds show as 0:59.
  text += "Stress test: " + kernel + " kernel, " + startedOf +
          Counted(static_cast<uint64_t>(setup.threads), "thread", "threads") + (startedOf.empty() ? "" : " started") +
          ", " + ClockText(std::chrono::seconds(static_cast<long long>(result.elapsedSeconds))) + " of " +
          ClockText(setup.duration) + stopped + "\n";
  // The scenes of an unfinished last pass are counted and checked, but make no pass.
  text += "Passes:      " + std::to_string(counts.passes) + (counts.unfinished ? ", and 1 unfinished" : "") + "\n";
  text += "Iterations:  " + Grouped(counts.iterations);
  if (counts.unfinished) text += " (" + Grouped(counts.unfinishedIterations) + " of them in the unfinished pass)";
  text += "\n";
  text += "Errors:      " + Counted(static_cast<uint64_t>(errors), "wrong scene", "wrong scenes") + " in " +
          Counted(static_cast<uint64_t>(counts.failedPasses), "pass", "passes") + "\n";
  if (speeds.empty()) {
    text += "Speed:       no complete pass\n";
  } else {
    std::snprintf(line, sizeof line, "Speed:       min %.1f, median %.1f, max %.1f M iterations/s\n", speed.min,
                  speed.median, speed.max);
    text += line;
    // Every pass is the same work: one that took this many times the
    // median's time did not lose it to the processor.
    if (speed.min > 0 && speed.median > StoppedPassFactor * speed.min) {
      // With equal work, times relate inversely to speeds, so the slowest pass's time over the
      // median's is the median speed over the minimum: 1200 against 300 gives 4.0, above the
      // factor of 3. The test for a minimum above 0 also keeps this division defined.
      std::snprintf(line, sizeof line,
                    "Slow pass:   %.1f times the median's time: the process was stopped or starved\n",
                    speed.median / speed.min);
      text += line;
    }
  }
  // The workers' times are summed over the runs before shares are taken, so a longer run weighs
  // more than a short one. With no span recorded the line is left out.
  WorkerTimes workers;
  for (const RunRecord& run : result.runs) workers += run.workers;
  if (workers.span > 0) text += "Workers:     " + WorkersText(workers) + "\n";
  // The map is ordered by processor number, so rows with a negative, unknown processor come first
  // in the list.
  const std::map<int, int> byProcessor = WrongRowsByProcessor(wrongScenes);
  if (!byProcessor.empty()) {
    text += "Wrong rows:  ";
    bool first = true;
    for (const auto& [processor, rows] : byProcessor) {
      if (!first) text += ", ";
      first = false;
      text += processor >= 0 ? ProcessorOfKindText(processor, result.context.machine) : std::string("unknown processor");
      text += ": " + std::to_string(rows);
    }
    text += "\n";
  }
  // The verdict rests on the wrong scenes alone, not on the speeds, so it is also given after a
  // run without a complete pass.
  text += errors == 0 ? "Result:      every count exact\n" : "Result:      WRONG COUNTS\n";
  return text;
}

}  // namespace orv::cli
