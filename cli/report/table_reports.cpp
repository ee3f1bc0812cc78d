#include "cli/report/table_reports.h"

#include "cli/report/statistics.h"
#include "cli/report/stress_report.h"
#include "cli/report/table_export.h"
#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

std::string KernelName(const ResultContext& context) { return std::string(FactsOf(context.kernel).name); }

std::string KernelWithUnit(const ResultContext& context) {
  const KernelFacts& facts = FactsOf(context.kernel);
  return std::string(facts.name) + " (" + std::string(facts.unit) + ")";
}

}  // namespace

std::string RunCsv(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  Table table;
  table.columns = {{"processor", "", false}, {"kernel", "", false}, {"threads", ""},
                   {"passes", ""},          {"run", ""},            {"seconds", ""},
                   {"iterations", ""},      {"million_iterations_per_second", ""}, {"valid", "", false}};
  for (size_t i = 0; i < result.runs.size(); ++i) {
    const RunRecord& run = result.runs[i];
    table.rows.push_back({context.processor, KernelName(context), std::to_string(context.threads),
                          std::to_string(context.passes), std::to_string(i + 1), Decimal(run.Seconds(), 9),
                          std::to_string(run.iterations), Decimal(run.speed, 3), run.Valid() ? "true" : "false"});
  }
  return CsvText(table);
}

std::string RunMarkdown(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  Table table;
  table.columns = {{"run", "Run"}, {"seconds", "Time [s]"}, {"speed", "Speed [M iter/s]"}, {"counts", "Counts", false}};
  for (size_t i = 0; i < result.runs.size(); ++i) {
    const RunRecord& run = result.runs[i];
    table.rows.push_back(
        {std::to_string(i + 1), Decimal(run.Seconds(), 6), Decimal(run.speed, 3), run.Valid() ? "valid" : "INVALID"});
  }
  const std::string title = "**orvmark " + context.version + "**: " + context.processor + ", " +
                            KernelWithUnit(context) + " kernel, " +
                            Counted(static_cast<uint64_t>(context.StartedThreads()), "thread", "threads") + ", " +
                            Counted(static_cast<uint64_t>(context.passes), "pass", "passes") + " of scenes 7..0 a run";
  const std::vector<double> speeds = result.Speeds();
  const Spread spread = SpreadOf(speeds);
  const std::string summary = "Median " + Decimal(spread.median, 3) + ", min " + Decimal(spread.min, 3) + ", max " +
                              Decimal(spread.max, 3) + " M iterations/s; spread " +
                              Decimal(spread.rangePercent, 2) + " %, coefficient of variation " +
                              Decimal(spread.variationPercent, 2) + " %.";
  const std::string verdict = result.Valid() ? "Every count valid: " + Grouped(result.ExpectedIterations()) +
                                                   " iterations a run."
                                             : "INVALID: some counts are wrong; the speed is no benchmark figure.";
  return MarkdownText(title, table, {summary, verdict});
}

std::string ScalingCsv(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  Table table;
  table.columns = {{"processor", "", false}, {"kernel", "", false}, {"passes_per_count", ""}, {"threads", ""},
                   {"million_iterations_per_second", ""}, {"speed_up", ""}, {"efficiency", ""}};
  for (const RunRecord* run : result.CompleteRuns()) {
    table.rows.push_back({context.processor, KernelName(context), std::to_string(context.passes),
                          std::to_string(run->threads), Decimal(run->speed, 3), Decimal(run->speedUp, 4),
                          Decimal(run->efficiency, 4)});
  }
  return CsvText(table);
}

std::string ScalingMarkdown(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  Table table;
  table.columns = {{"threads", "Threads"}, {"speed", "Speed [M iter/s]"}, {"speed_up", "Speed-up"},
                   {"efficiency", "Efficiency"}};
  for (const RunRecord* run : result.CompleteRuns()) {
    table.rows.push_back({std::to_string(run->threads), Decimal(run->speed, 1), Decimal(run->speedUp, 2),
                          Decimal(run->efficiency * 100, 1) + " %"});
  }
  const std::string title = "**orvmark " + context.version + " scaling**: " + context.processor + ", " +
                            KernelWithUnit(context) + " kernel, one thread a processor, speed the median of " +
                            Counted(static_cast<uint64_t>(context.passes), "pass", "passes");
  std::vector<std::string> notes;
  if (result.stopSignal) notes.push_back("Stopped by " + SignalName(result.stopSignal) + ".");
  const size_t wrong = result.WrongScenes().size();
  notes.push_back(wrong == 0 ? std::string("Every count exact.")
                             : Counted(wrong, "wrong scene", "wrong scenes") + ": WRONG COUNTS.");
  return MarkdownText(title, table, notes);
}

}  // namespace orv::cli
