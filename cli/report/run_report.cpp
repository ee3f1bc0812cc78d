/*
 * Writes the console report of a run: a header and table heading, a line per run, then the summary
 * and verdict. PrintHeader, PrintRun and PrintSummary lay out their table lines through Row, so
 * the columns agree between heading, runs and medians. Each of the three flushes at its end, so
 * what it wrote can be read while the next measurement is still under way. The other functions
 * return text, and WrongSumText words a wrong sum both under a run's line and in InvalidRunText.
 * Nothing is kept between calls; all figures come from the result passed in.
 */
#include "cli/report/run_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "cli/engine/statistics.h"
#include "cli/report/machine_report.h"
#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

constexpr const char* Rule = "------------------------------------------------------------";

// The format must take exactly one double, as nothing checks it here. Text beyond 63 characters
// would be cut by snprintf; "%.3f" of 1234.5 gives "1234.500".
std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "run 1", "median" ... padded, then time, speed and the verdict in columns.
void Row(std::ostream& out, const std::string& name, const std::string& seconds, const std::string& speed,
         const std::string& counts) {
  char line[128];
  // The widths are minimums: a name longer than 10 characters is printed whole and pushes its
  // other columns to the right.
  std::snprintf(line, sizeof line, "%-10s %14s %22s %10s", name.c_str(), seconds.c_str(), speed.c_str(),
                counts.c_str());
  std::string text(line);
  // An empty last cell leaves its padding at the end of the line, as in the median row. For a line
  // of spaces only, find_last_not_of gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  out << text << '\n';
}

}  // namespace

std::string WrongSumText(const WrongSum& wrongSum) {
  std::string where = "pass " + std::to_string(wrongSum.pass) + ", ";
  where += wrongSum.scene == WrongSum::AllScenes ? "all scenes" : "scene " + std::to_string(wrongSum.scene);
  return where + ": expected " + Grouped(wrongSum.expected) + ", got " + Grouped(wrongSum.got);
}

std::string InvalidRunText(const BenchmarkResult& result) {
  // The order of this list decides which fault is told: a wrong run on every processor wins over a
  // wrong one-core run. The pointers refer into result, which outlives them.
  std::vector<std::pair<const std::vector<RunRecord>*, std::string>> figures{{&result.runs, "run "}};
  for (const OneCoreFigure& figure : result.oneCore) {
    figures.emplace_back(&figure.runs, result.oneCore.size() > 1
                                           ? "one-core run on " + OneCoreOfKindText(figure.kind) + " "
                                           : std::string("one-core run "));
  }
  for (const auto& [runs, name] : figures) {
    // Searches one figure at a time, so a later figure is looked at only when the ones before it
    // hold no wrong run.
    const auto wrongRun = std::find_if(runs->begin(), runs->end(), [](const RunRecord& r) { return !r.Valid(); });
    if (wrongRun == runs->end()) continue;
    // The index counts from 0 and the runs from 1, so the second record is named "run 2". Each
    // name in the list ends in a space because the number follows it directly.
    return name + std::to_string((wrongRun - runs->begin()) + 1) +
           " is invalid: " + WrongSumText(FirstWrongSum(wrongRun->wrongSums));
  }
  return "";
}

std::string WorkByKindText(const std::vector<KindWork>& work) {
  std::vector<std::string> parts;
  for (const KindWork& kind : work) {
    const std::string name = kind.kind.empty() ? "processors of no kind" : KindCoresText(kind.kind);
    // The share is a fraction, so 0.71 prints as "71 %". Each share is rounded on its own and the
    // sum may miss 100: three equal thirds print 33 % each.
    parts.push_back(name + " " + Printed("%.0f", kind.share * 100) + " % (" +
                    Counted(static_cast<uint64_t>(kind.processors), "processor", "processors") + ")");
  }
  return Joined(parts, ", ");
}

void PrintHeader(std::ostream& out, const BenchmarkResult& result, bool oneCoreToo) {
  out << "orvmark " << result.context.version << '\n';
  out << "Processor:          " << result.context.processor << '\n';
  // 20 is the width of the label column, the length of "Logical processors: ", so the machine's
  // lines align with the others.
  out << MachineLines(result.context.machine, 20);
  out << "Logical processors: " << result.context.usedProcessors << " used of "
      << result.context.availableProcessors << " available";
  if (result.context.quotaProcessors) out << " (CPU quota: " << *result.context.quotaProcessors << ")";
  out << '\n';
  const ResultContext& context = result.context;
  out << "Threads:            ";
  // When fewer threads started than were asked for, both numbers are told: 6 out of 8 gives "6 of
  // 8 started (no more could be)". Otherwise the count stands alone.
  if (context.StartedThreads() < context.threads) out << context.StartedThreads() << " of ";
  out << context.threads;
  if (context.StartedThreads() < context.threads) out << " started (no more could be)";
  out << ", one per processor in turn";
  if (oneCoreToo) {
    // An empty oneCore takes the singular wording too, so the text also holds when no one-core
    // figure is there yet.
    out << (result.oneCore.size() <= 1 ? "; then 1 alone, the one-core runs"
                                      : "; then 1 alone on each kind of core, the one-core runs");
  }
  out << '\n';
  out << "Kernel:             " << KernelText(context.kernel, context.machine.instructionSet) << '\n';
  out << "Workload:           " << Counted(static_cast<uint64_t>(result.context.passes), "pass", "passes")
      << " of scenes 7..0 a run, "
      << Grouped(result.ExpectedIterations()) << " iterations";
  // A minimum time of zero means none was set, and the remark is left out.
  if (context.minTime.count() > 0) out << " (enough for a run of at least " << ClockText(context.minTime) << ")";
  if (context.warmupPasses > 0) {
    out << ", after " << Counted(static_cast<uint64_t>(context.warmupPasses), "untimed pass", "untimed passes");
  }
  out << '\n';
  out << Rule << '\n';
  Row(out, "Run", "Time [s]", "Speed [M iter/s]", "Counts");
  out << Rule << '\n';
  out.flush();
}

void PrintRun(std::ostream& out, const std::string& prefix, int number, const RunRecord& run) {
  Row(out, prefix + std::to_string(number), Printed("%.6f", run.Seconds()),
      Printed("%.3f", run.speed), run.Valid() ? "valid" : "INVALID");
  for (const WrongSum& m : run.wrongSums) out << "    wrong sum: " << WrongSumText(m) << '\n';
  out.flush();
}

void PrintSummary(std::ostream& out, const BenchmarkResult& result) {
  const std::vector<double> speeds = result.Speeds();
  const Spread spread = SpreadOf(speeds);
  out << Rule << '\n';
  Row(out, "median", "", Printed("%.3f", spread.median), "");
  Row(out, "min", "", Printed("%.3f", spread.min), "");
  Row(out, "max", "", Printed("%.3f", spread.max), "");
  out << "spread: " << Printed("%.2f", spread.rangePercent) << " % ((max - min) / median), "
      << "coefficient of variation " << Printed("%.2f", spread.variationPercent) << " %\n";
  WorkerTimes workers;
  // -1 stands for no run seen yet, which keeps a run of 0 ns apart from an empty result; without
  // runs the remark on short runs is not printed.
  int64_t shortest = -1;
  for (const RunRecord& run : result.runs) {
    workers += run.workers;
    if (shortest < 0 || run.nanoseconds < shortest) shortest = run.nanoseconds;
  }
  out << "workers " << WorkersText(workers) << '\n';
  // Below this a run's time is mostly the handing out and the gathering of its work.
  constexpr int64_t ShortRun = 100'000'000;
  // Strictly less, so a run of exactly 100 ms draws no remark. Nanoseconds times 1e-6 are
  // milliseconds: 45,300,000 prints as "45.3".
  if (shortest >= 0 && shortest < ShortRun) {
    out << "short runs: the shortest lasted " << Printed("%.1f", static_cast<double>(shortest) * 1e-6)
        << " ms, under 100 ms, and its figure is much that of starting and ending the workers; "
           "--min-time 1s times longer runs\n";
  }
  const MachineFacts& machine = result.context.machine;
  const std::optional<double> mhz = machine.MeasuredMhz();
  // Stays empty when there is no clock to divide by; the lines below test for that before they
  // print it.
  const std::optional<double> perCycle = IterationsPerCycle(spread.median, result.UsedProcessors(), mhz);
  const std::vector<KindWork> work = result.WorkByKind();
  // With a single kind the share would say nothing, so the line appears from two kinds on.
  if (work.size() > 1) out << "work by kind: " << WorkByKindText(work) << '\n';
  if (!result.OneCoreSpeeds().empty()) {
    // This spread serves the ratio and the per-cycle figure further down, while the loop works out
    // a separate one for each kind.
    const Spread one = SpreadOf(result.OneCoreSpeeds());
    // On a machine of several kinds each figure is named by its kind, and
    // their medians told together.
    const bool kinds = result.oneCore.size() > 1;
    std::vector<std::string> medians;
    for (const OneCoreFigure& figure : result.oneCore) {
      const Spread s = SpreadOf(figure.Speeds());
      out << "one core";
      if (kinds) out << " on " << OneCoreOfKindText(figure.kind) << " (processor " << figure.processor << ")";
      out << ": median " << Printed("%.3f", s.median) << ", min " << Printed("%.3f", s.min) << ", max "
          << Printed("%.3f", s.max) << ", spread " << Printed("%.2f", s.rangePercent)
          << " %, coefficient of variation " << Printed("%.2f", s.variationPercent) << " %\n";
      // Rounded to whole millions for the short line after the loop, so 1234.5 becomes "1,235
      // M/s". The list is filled for a single figure too, but printed only with several kinds.
      medians.push_back(Grouped(static_cast<uint64_t>(std::llround(s.median))) + " M/s on " +
                        OneCoreOfKindText(figure.kind));
    }
    if (kinds) out << "one core: " << Joined(medians, ", ") << '\n';
    // The test avoids a division by zero. With medians of 800 on all and 100 on one, the line ends
    // in 8.00.
    if (one.median > 0) out << "all cores over one core: " << Printed("%.2f", spread.median / one.median) << '\n';
    // Takes the same clock as the figure for all processors, so the two differ only by speed and
    // processor count.
    const std::optional<double> onePerCycle = IterationsPerCycle(one.median, 1, mhz);
    if (perCycle && onePerCycle) {
      out << "iterations per cycle per processor: " << Printed("%.3f", *perCycle) << " on all, "
          << Printed("%.3f", *onePerCycle) << " on one\n";
    }
  } else if (perCycle) {
    out << "iterations per cycle per processor: " << Printed("%.3f", *perCycle) << '\n';
  }
  // Stands outside the branches above, so a missing clock is told with or without one-core runs.
  if (!mhz) out << "iterations per cycle per processor: unknown, no clock measured\n";
  // Either clock may be missing on its own, and then reads "none" while the other still prints in
  // whole MHz.
  const auto measured = [](const std::optional<double>& clock) {
    return clock ? Grouped(static_cast<uint64_t>(std::llround(*clock))) + " MHz" : std::string("none");
  };
  out << "clock measured: " << measured(machine.measuredMhzBefore) << " before the runs, "
      << measured(machine.measuredMhzAfter) << " after\n";
  // The speeds above are printed for a wrong result as well, so the verdict has to say that they
  // do not count.
  if (result.Valid()) {
    out << "Result: valid (every scene's sum of counts as it must be, " << Grouped(result.ExpectedIterations())
        << " iterations a run)\n";
  } else {
    out << "Result: INVALID, some counts are wrong (see above); the speed is no benchmark figure\n";
  }
  out.flush();
}

}  // namespace orv::cli
