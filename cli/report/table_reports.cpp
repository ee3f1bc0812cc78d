/*
 * Turns a BenchmarkResult into a Table of text cells and hands it to CsvText or MarkdownText,
 * which do the quoting and escaping. The two CSV functions repeat the processor and machine cells
 * in every row, while the two Markdown functions state them once in the title and put derived
 * figures in the notes. Cells are matched to columns by position alone, so a column added, moved
 * or dropped needs the same change where the rows are filled. The helpers above the public
 * functions keep the wording and the machine's cells alike in all of them.
 */
#include "cli/report/table_reports.h"

#include <cmath>

#include "cli/report/machine_report.h"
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

// The machine's columns of every CSV row: its short form, the system and
// build, and the clock measured (the mean of before and after, as
// iterations per cycle take it; empty where none was).
std::vector<TableColumn> MachineColumns() {
  // The order is that of MachineCells, which fills these columns. The headings are empty because
  // only the CSV functions use them, and CSV writes the names.
  return {{"machine", "", false}, {"system", "", false}, {"measured_mhz", ""}};
}

// One cell for each of MachineColumns, in its order. An unmeasured clock still yields a cell, an
// empty one: leaving it out would shift every later cell one column to the left, and a 0 would
// read as a measurement.
std::vector<std::string> MachineCells(const MachineFacts& machine) {
  const std::optional<double> mhz = machine.MeasuredMhz();
  return {MachineText(machine), SystemText(machine), mhz ? Decimal(*mhz, 2) : std::string()};
}

// The line under a Markdown table's title: the machine as a report's header
// has it.
std::string MachineParagraph(const MachineFacts& machine) {
  return "Machine: " + MachineText(machine) + ". System: " + SystemText(machine) +
         ". Clock: " + MeasuredClockText(machine) + ".";
}

// "Median 1450.375, min ... %." with lead for its first words.
std::string SpreadText(const std::string& lead, const Spread& spread) {
  // The lead ends in the word for the first figure: "One core: median" with a median of 1450.375
  // starts "One core: median 1450.375, min". Both percentages are printed as they come, so they
  // must be percentages already, not fractions.
  return lead + " " + Decimal(spread.median, 3) + ", min " + Decimal(spread.min, 3) + ", max " +
         Decimal(spread.max, 3) + " M iterations/s; spread " + Decimal(spread.rangePercent, 2) +
         " %, coefficient of variation " + Decimal(spread.variationPercent, 2) + " %.";
}

// Rounds to whole MHz, halves away from zero: 3599.5 becomes "3,600 MHz". The conversion to
// unsigned needs a clock that is not negative.
std::string ClockText(const std::optional<double>& mhz) {
  return mhz ? Grouped(static_cast<uint64_t>(std::llround(*mhz))) + " MHz" : std::string("none");
}

}  // namespace

// Thirteen columns: the processor, three for the machine, nine for the run. The run's nine cells
// below must stay in the order of their nine names here.
std::string RunCsv(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  Table table;
  table.columns = {{"processor", "", false}};
  for (const TableColumn& column : MachineColumns()) table.columns.push_back(column);
  for (const TableColumn& column : std::vector<TableColumn>{{"kernel", "", false},
                                                            {"threads", ""},
                                                            {"one_core", "", false},
                                                            {"passes", ""},
                                                            {"run", ""},
                                                            {"seconds", ""},
                                                            {"iterations", ""},
                                                            {"million_iterations_per_second", ""},
                                                            {"valid", "", false}}) {
    table.columns.push_back(column);
  }
  // The same for every row, so made once and copied into each.
  const std::vector<std::string> machine = MachineCells(context.machine);
  // False comes first, which puts the one-core rows last; without one-core runs the second round
  // adds nothing.
  for (const bool oneCore : {false, true}) {
    const std::vector<RunRecord>& runs = oneCore ? result.oneCoreRuns : result.runs;
    for (size_t i = 0; i < runs.size(); ++i) {
      const RunRecord& run = runs[i];
      std::vector<std::string> row{context.processor};
      row.insert(row.end(), machine.begin(), machine.end());
      // The run number starts again at 1 for the one-core runs, so a row is told apart by one_core
      // and run together. The elements of an initializer list are const and can't be moved from,
      // so each is copied into cell and that copy is moved into the row.
      for (std::string cell : {KernelName(context), std::to_string(oneCore ? 1 : context.threads),
                               std::string(oneCore ? "true" : "false"), std::to_string(context.passes),
                               std::to_string(i + 1), Decimal(run.Seconds(), 9), std::to_string(run.iterations),
                               Decimal(run.speed, 3), std::string(run.Valid() ? "true" : "false")}) {
        row.push_back(std::move(cell));
      }
      table.rows.push_back(std::move(row));
    }
  }
  return CsvText(table);
}

std::string RunMarkdown(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  const bool oneCoreToo = !result.oneCoreRuns.empty();
  Table table;
  table.columns = {{"run", "Run"},
                   {"threads", "Threads"},
                   {"seconds", "Time [s]"},
                   {"speed", "Speed [M iter/s]"},
                   {"counts", "Counts", false}};
  for (const bool oneCore : {false, true}) {
    const std::vector<RunRecord>& runs = oneCore ? result.oneCoreRuns : result.runs;
    for (size_t i = 0; i < runs.size(); ++i) {
      const RunRecord& run = runs[i];
      // There is no one_core column here, so the label tells the two kinds apart: "1" and
      // "one-core 1".
      table.rows.push_back({(oneCore ? "one-core " : "") + std::to_string(i + 1), std::to_string(run.threads),
                            Decimal(run.Seconds(), 6), Decimal(run.speed, 3), run.Valid() ? "valid" : "INVALID"});
    }
  }
  // The blank line before the machine's text ends the title's Markdown paragraph; without it both
  // would run together.
  const std::string title =
      "**orvmark " + context.version + "**: " + context.processor + ", " + KernelWithUnit(context) + " kernel, " +
      Counted(static_cast<uint64_t>(context.StartedThreads()), "thread", "threads") + ", " +
      Counted(static_cast<uint64_t>(context.passes), "pass", "passes") + " of scenes 7..0 a run" +
      (oneCoreToo ? "; then 1 thread alone, the one-core runs" : "") + "\n\n" + MachineParagraph(context.machine);
  // Taken from the runs on all processors; the one-core runs get a spread of their own below, so
  // that the two speeds never mix in one median.
  const Spread spread = SpreadOf(result.Speeds());
  std::vector<std::string> notes;
  const std::optional<double> mhz = context.machine.MeasuredMhz();
  const std::optional<double> perCycle = IterationsPerCycle(spread.median, result.UsedProcessors(), mhz);
  // Grows into one sentence: the figure or the reason there is none, then the one-core figure,
  // then the clock readings.
  std::string cycles = perCycle ? Decimal(*perCycle, 3) : std::string("unknown, no clock measured");
  if (oneCoreToo) {
    const Spread one = SpreadOf(result.OneCoreSpeeds());
    notes.push_back(SpreadText("All cores: median", spread));
    notes.push_back(SpreadText("One core: median", one));
    // A one-core median of 0 would make the quotient infinite or not a number, so the line is left
    // out. With medians of 11600 and 1450 it ends in "8.00.".
    if (one.median > 0) notes.push_back("All cores over one core: " + Decimal(spread.median / one.median, 2) + ".");
    const std::optional<double> onePerCycle = IterationsPerCycle(one.median, 1, mhz);
    // Both figures must exist, or " on all" would be put after the text for an unknown one. With
    // 0.5 and 0.625 the text becomes "0.500 on all, 0.625 on one".
    if (perCycle && onePerCycle) cycles += " on all, " + Decimal(*onePerCycle, 3) + " on one";
  } else {
    notes.push_back(SpreadText("Median", spread));
  }
  // Each reading is written by itself, and one that is missing appears as "none".
  if (mhz) {
    cycles += "; clock measured " + ClockText(context.machine.measuredMhzBefore) + " before the runs, " +
              ClockText(context.machine.measuredMhzAfter) + " after";
  }
  notes.push_back("Iterations per cycle per processor: " + cycles + ".");
  notes.push_back(result.Valid() ? "Every count valid: " + Grouped(result.ExpectedIterations()) + " iterations a run."
                                 : "INVALID: some counts are wrong; the speed is no benchmark figure.");
  return MarkdownText(title, table, notes);
}

// A row for each complete run, in the order CompleteRuns gives them. Its pointers are used without
// a test, so none may be null.
std::string ScalingCsv(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  Table table;
  table.columns = {{"processor", "", false}};
  for (const TableColumn& column : MachineColumns()) table.columns.push_back(column);
  for (const TableColumn& column : std::vector<TableColumn>{{"kernel", "", false},
                                                            {"passes_per_count", ""},
                                                            {"threads", ""},
                                                            {"million_iterations_per_second", ""},
                                                            {"speed_up", ""},
                                                            {"efficiency", ""}}) {
    table.columns.push_back(column);
  }
  const std::vector<std::string> machine = MachineCells(context.machine);
  for (const RunRecord* run : result.CompleteRuns()) {
    std::vector<std::string> row{context.processor};
    row.insert(row.end(), machine.begin(), machine.end());
    // Efficiency stays a fraction here, while ScalingMarkdown writes it in percent: 0.875 is
    // "0.8750" in this table and "87.5 %" in that one.
    for (std::string cell : {KernelName(context), std::to_string(context.passes), std::to_string(run->threads),
                             Decimal(run->speed, 3), Decimal(run->speedUp, 4), Decimal(run->efficiency, 4)}) {
      row.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
  }
  return CsvText(table);
}

// The same runs as in ScalingCsv, with fewer decimals for reading.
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
                            Counted(static_cast<uint64_t>(context.passes), "pass", "passes") + "\n\n" +
                            MachineParagraph(context.machine);
  std::vector<std::string> notes;
  // A stop signal of 0 means that none ended the run. A stopped run still gets its table, and this
  // note tells the reader why thread counts may be missing.
  if (result.stopSignal) notes.push_back("Stopped by " + SignalName(result.stopSignal) + ".");
  const size_t wrong = result.WrongScenes().size();
  // One wrong scene gives "1 wrong scene: WRONG COUNTS."
  notes.push_back(wrong == 0 ? std::string("Every count exact.")
                             : Counted(wrong, "wrong scene", "wrong scenes") + ": WRONG COUNTS.");
  return MarkdownText(title, table, notes);
}

}  // namespace orv::cli
