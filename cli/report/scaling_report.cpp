/*
 * Builds the texts and chart data of a scaling measurement as return values and writes nothing
 * itself. ScalingHeaderText describes the plan, ScalingProgressText the pass under way, and
 * ScalingSummaryText puts the end and the verdict under ScalingTableText's rows. Table and chart
 * both draw on CompleteRuns, so they show the same thread counts. OrderMarkText words the marks
 * for header and chart alike.
 */
#include "cli/report/scaling_report.h"

#include <cstdio>

#include "cli/host/signals.h"
#include "cli/report/machine_report.h"
#include "cli/report/stress_report.h"
#include "cli/report/text_format.h"

namespace orv::cli {

std::string ScalingHeaderText(const ResultContext& context, const std::vector<int>& threadCounts) {
  std::string text = "orvmark " + context.version + " scaling\n";
  text += "Processor:  " + context.processor + "\n";
  // 12 is the width of this header's label column, the length of "Processor:  ".
  text += MachineLines(context.machine, 12);
  text += "Kernel:     " + KernelText(context.kernel, context.machine.instructionSet) + "\n";
  text += "Threads:    " + ProcessorList(threadCounts) + ", one a processor; speed the median of " +
          Counted(static_cast<uint64_t>(context.passes), "pass", "passes");
  if (context.warmupPasses > 0) {
    text += " after " + Counted(static_cast<uint64_t>(context.warmupPasses), "untimed pass", "untimed passes");
  }
  text += "\n";
  // The order the threads take the processors in, where it begins something new.
  if (!context.orderMarks.empty()) {
    std::vector<std::string> marks;
    for (const OrderMark& mark : context.orderMarks) {
      // Gives, for instance, "from thread 9 performance cores' SMT siblings".
      marks.push_back("from thread " + std::to_string(mark.threads) + " " + OrderMarkText(mark));
    }
    text += "Order:      the fastest kind first, one processor a core before the SMT siblings; " +
            Joined(marks, ", ") + "\n";
  }
  return text + "\n";
}

std::string OrderMarkText(const OrderMark& mark) {
  // The bare apostrophe relies on KindCoresText ending in a plural s, as in "efficient cores".
  return mark.smt ? KindCoresText(mark.kind) + "' SMT siblings" : KindCoresText(mark.kind);
}

std::string ScalingTableText(const BenchmarkResult& result) {
  std::string text = "Threads   M iterations/s   Speed-up   Efficiency   Workers busy\n";
  text += "--------------------------------------------------------------\n";
  for (const RunRecord* run : result.CompleteRuns()) {
    char line[128];
    // The widths follow the heading: 7 for "Threads", 14 for "M iterations/s", 8 for "Speed-up";
    // the last two are one short of their titles to leave room for the per cent sign. Efficiency
    // and busy share are fractions, so 0.85 prints as 85.0%.
    std::snprintf(line, sizeof line, "%7d   %14.1f   %8.2f   %9.1f%%   %11.1f%%\n", run->threads, run->speed,
                  run->speedUp, run->efficiency * 100, run->workers.BusyShare() * 100);
    text += line;
  }
  return text;
}

std::string ScalingSummaryText(const BenchmarkResult& result, size_t threadCounts) {
  std::string text = ScalingTableText(result);
  // Zero means no signal ended the measurement. threadCounts is the number planned, so three rows
  // out of eight read "after 3 of 8 thread counts".
  if (result.stopSignal) {
    text += "Stopped by " + SignalName(result.stopSignal) + " after " + std::to_string(result.CompleteRuns().size()) +
            " of " + Counted(threadCounts, "thread count", "thread counts") + "\n";
  }
  // The verdict follows for a stopped measurement too.
  const size_t wrong = result.WrongScenes().size();
  text += wrong == 0 ? std::string("Every count exact\n") : Counted(wrong, "wrong scene", "wrong scenes") + ": WRONG COUNTS\n";
  return text;
}

std::string ScalingProgressText(const ScalingProgress& progress) {
  char text[160];
  char speedText[48] = "";
  // Without an earlier speed speedText stays empty, and the "%s" at the end of the line adds
  // nothing.
  if (progress.lastSpeed > 0) std::snprintf(speedText, sizeof speedText, " | %.1f M iterations/s", progress.lastSpeed);
  std::snprintf(text, sizeof text, "scaling %s (%d of %d), pass %d of %d%s",
                Counted(static_cast<uint64_t>(progress.threads), "thread", "threads").c_str(), progress.count,
                progress.counts, progress.pass, progress.passes, speedText);
  return text;
}

std::string ScalingWrongSceneText(const WrongScene& wrongScene, int threads, const MachineFacts& machine) {
  return WrongSceneText(wrongScene, machine) + " (" + Counted(static_cast<uint64_t>(threads), "thread", "threads") + ")";
}

ChartData ScalingChartData(const BenchmarkResult& result) {
  ChartData chart;
  chart.title = "orvmark scaling: " + std::string(FactsOf(result.context.kernel).name) + " kernel, " +
                result.context.processor;
  chart.measuredLabel =
      "measured: median of " + Counted(static_cast<uint64_t>(result.context.passes), "pass", "passes");
  // Points and marks are both placed by thread count. The marks are not limited to the counts
  // completed, so after an early stop some may lie beyond the last point.
  for (const RunRecord* run : result.CompleteRuns()) chart.points.push_back({run->threads, run->speed});
  for (const OrderMark& mark : result.context.orderMarks) chart.marks.push_back({mark.threads, OrderMarkText(mark)});
  return chart;
}

}  // namespace orv::cli
