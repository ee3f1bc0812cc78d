/*
 * Builds tables of text cells from a run, a scaling measurement or a comparison of stored results,
 * and renders them as CSV or Markdown. Each report function fills a Table, with numbers formatted
 * on the way in, and hands it to CsvText or MarkdownText, which only quote, escape and lay out.
 * CSV uses the columns' names, Markdown their headings and alignment, so a report for one format
 * may leave the other's fields blank. Nothing checks that a row has as many cells as there are
 * columns: whoever adds a column must add its cell at the same place in every row.
 */
#include "cli/report/table_report.h"

#include <cmath>

#include "cli/report/machine_report.h"
#include "cli/engine/statistics.h"
#include "cli/host/signals.h"
#include "cli/report/run_report.h"
#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

// A CSV cell: quoted where it holds a comma, a quote or a line end.
std::string CsvCell(const std::string& text) {
  // Most cells need no quotes and leave here unchanged; an empty cell does too, so it shows as
  // nothing between two commas.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted(1, '"');
  for (char c : text) {
    // A quote inside the cell is written twice, so that a reader does not take it for the closing
    // one: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// Appends one line to text. The comma goes before every cell but the first, so no line ends in a
// stray separator.
void CsvLine(std::string& text, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += ',';
    text += CsvCell(cells[i]);
  }
  text += '\n';
}

// A cell on one line, its bars not taken for the table's.
std::string MarkdownCell(const std::string& text) {
  std::string cell;
  for (char c : text) {
    // The backslash keeps a bar as part of the cell: a|b becomes a\|b. Without it the row would
    // gain a column.
    if (c == '|') cell += '\\';
    // A line end would break off the table row, so each of its characters turns into a blank;
    // "\r\n" gives two.
    cell += (c == '\n' || c == '\r') ? ' ' : c;
  }
  return cell;
}

// Appends one row with a bar at both ends. Each cell brings the bar after it and the first bar is
// written up front, so cells a and b give "| a | b |".
void MarkdownLine(std::string& text, const std::vector<std::string>& cells) {
  text += '|';
  for (const std::string& cell : cells) {
    text += ' ';
    text += MarkdownCell(cell);
    text += " |";
  }
  text += '\n';
}

std::string KernelName(const ResultContext& context) { return std::string(FactsOf(context.kernel).name); }

// A figure of a run's result: every processor's, or a one-core one with its
// kind.
struct FigureRows {
  // Points into the result it was made from and owns nothing, so that result must outlive it and
  // its runs must not be changed meanwhile.
  const std::vector<RunRecord>* runs;
  bool oneCore;
  std::string kind;
};

// Puts the runs on every processor first and each one-core figure after them, in the result's
// order. RunCsv and RunMarkdown both walk this list, which keeps their rows in the same order. The
// result must not be a temporary, as the pointers go to its own vectors.
std::vector<FigureRows> FiguresOf(const BenchmarkResult& result) {
  std::vector<FigureRows> figures{{&result.runs, false, ""}};
  for (const OneCoreFigure& figure : result.oneCore) figures.push_back({&figure.runs, true, figure.kind});
  return figures;
}


// The machine's columns of every CSV row: its short form, the system and
// build, and the clock measured (the mean of before and after, as
// iterations per cycle take it; empty where none was).
std::vector<TableColumn> MachineColumns() {
  // Headings are blank since only the CSV reports use these columns. Their order must match the
  // cells of MachineCells.
  return {{"machine", "", false}, {"system", "", false}, {"measured_mhz", ""}};
}

// The three cells for MachineColumns, in its order. They are the same for every row of a file, so
// callers build them once and copy them in.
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
  // The lead must end in the word for the median, as that is the figure written right after it.
  return lead + " " + Decimal(spread.median, 3) + ", min " + Decimal(spread.min, 3) + ", max " +
         Decimal(spread.max, 3) + " M iterations/s; spread " + Decimal(spread.rangePercent, 2) +
         " %, coefficient of variation " + Decimal(spread.variationPercent, 2) + " %.";
}

// Rounds to whole MHz and groups the digits, so 3499.6 reads "3,500 MHz"; a clock that was not
// measured reads "none".
std::string MhzText(const std::optional<double>& mhz) {
  return mhz ? Grouped(static_cast<uint64_t>(std::llround(*mhz))) + " MHz" : std::string("none");
}

}  // namespace

// The header row goes through the same quoting as the data. Rows are written as they come, neither
// padded nor cut to the number of columns.
std::string CsvText(const Table& table) {
  std::string text;
  std::vector<std::string> names;
  for (const TableColumn& column : table.columns) names.push_back(column.name);
  CsvLine(text, names);
  for (const std::vector<std::string>& row : table.rows) CsvLine(text, row);
  return text;
}

// Only headings and cells are escaped. The title and notes go in as given, which lets callers use
// bold marks and blank lines in them.
std::string MarkdownText(const std::string& title, const Table& table, const std::vector<std::string>& notes) {
  std::string text = title;
  text += "\n\n";
  std::vector<std::string> headings;
  for (const TableColumn& column : table.columns) headings.push_back(column.heading);
  MarkdownLine(text, headings);
  text += '|';
  // The row under the headings makes this a Markdown table and sets the alignment: a colon at the
  // right end of the dashes aligns the column right.
  for (const TableColumn& column : table.columns) text += column.numeric ? " ---: |" : " --- |";
  text += '\n';
  for (const std::vector<std::string>& row : table.rows) MarkdownLine(text, row);
  for (const std::string& note : notes) {
    // The blank line ends the table or the note before; without it the note would run on into
    // that.
    text += '\n';
    text += note;
    text += '\n';
  }
  return text;
}

std::string RunCsv(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  Table table;
  // The columns come in three groups: the processor, the machine's, then the run's. The rows below
  // are put together from the same three groups in the same order.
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
                                                            {"valid", "", false},
                                                            {"kind", "", false}}) {
    table.columns.push_back(column);
  }
  const std::vector<std::string> machine = MachineCells(context.machine);
  for (const FigureRows& figure : FiguresOf(result)) {
    const bool oneCore = figure.oneCore;
    const std::vector<RunRecord>& runs = *figure.runs;
    // The run number is the place within its figure, counted from 1, so it starts over for each
    // one-core figure; the one_core and kind cells tell such rows apart.
    for (size_t i = 0; i < runs.size(); ++i) {
      const RunRecord& run = runs[i];
      std::vector<std::string> row{context.processor};
      row.insert(row.end(), machine.begin(), machine.end());
      // These cells match the ten columns from "kernel" to "kind" one by one. The thread count
      // comes from the context, or is 1 for a one-core run, and the kind is empty for runs on
      // every processor. The loop takes each cell by value because the elements of a braced list
      // are const and could not be moved from.
      for (std::string cell : {KernelName(context), std::to_string(oneCore ? 1 : context.threads),
                               std::string(oneCore ? "true" : "false"), std::to_string(context.passes),
                               std::to_string(i + 1), Decimal(run.Seconds(), 9), std::to_string(run.iterations),
                               Decimal(run.speed, 3), std::string(run.Valid() ? "true" : "false"), figure.kind}) {
        row.push_back(std::move(cell));
      }
      table.rows.push_back(std::move(row));
    }
  }
  return CsvText(table);
}

std::string RunMarkdown(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  const bool oneCoreToo = !result.OneCoreSpeeds().empty();
  Table table;
  table.columns = {{"run", "Run"},
                   {"threads", "Threads"},
                   {"seconds", "Time [s]"},
                   {"speed", "Speed [M iter/s]"},
                   {"counts", "Counts", false}};
  // With a single one-core figure its kind tells the reader nothing, so kinds are named in rows,
  // title and notes only when there are several.
  const bool kinds = result.oneCore.size() > 1;
  for (const FigureRows& figure : FiguresOf(result)) {
    const std::vector<RunRecord>& runs = *figure.runs;
    for (size_t i = 0; i < runs.size(); ++i) {
      const RunRecord& run = runs[i];
      // Gives "2" for the second run on every processor, "one-core 2" for a one-core run, and
      // "one-core 2 (efficient)" where several kinds were measured.
      std::string name = (figure.oneCore ? "one-core " : "") + std::to_string(i + 1);
      if (figure.oneCore && kinds) name += " (" + figure.kind + ")";
      table.rows.push_back({name, std::to_string(run.threads), Decimal(run.Seconds(), 6), Decimal(run.speed, 3),
                            run.Valid() ? "valid" : "INVALID"});
    }
  }
  // Names the threads that started, not those asked for. The machine's line is part of the title
  // string, set off by a blank line so that it forms a paragraph of its own above the table.
  const std::string title =
      "**orvmark " + context.version + "**: " + context.processor + ", " + KernelText(context.kernel) + " kernel, " +
      Counted(static_cast<uint64_t>(context.StartedThreads()), "thread", "threads") + ", " +
      Counted(static_cast<uint64_t>(context.passes), "pass", "passes") + " of scenes 7..0 a run" +
      (oneCoreToo ? kinds ? "; then 1 thread alone on each kind of core, the one-core runs"
                          : "; then 1 thread alone, the one-core runs"
                  : "") +
      "\n\n" + MachineParagraph(context.machine);
  const Spread spread = SpreadOf(result.Speeds());
  std::vector<std::string> notes;
  const std::optional<double> mhz = context.machine.MeasuredMhz();
  // Has no value when the clock was not measured; the note then says so instead of giving a
  // figure.
  const std::optional<double> perCycle = IterationsPerCycle(spread.median, result.UsedProcessors(), mhz);
  std::string cycles = perCycle ? Decimal(*perCycle, 3) : std::string("unknown, no clock measured");
  if (oneCoreToo) {
    // This spread covers the result's one-core speeds as a whole and serves the ratio and the
    // cycles below; the note for each kind takes its spread from that figure's own speeds.
    const Spread one = SpreadOf(result.OneCoreSpeeds());
    notes.push_back(SpreadText("All cores: median", spread));
    for (const OneCoreFigure& figure : result.oneCore) {
      notes.push_back(SpreadText(kinds ? "One core on " + OneCoreOfKindText(figure.kind) + " (processor " +
                                             std::to_string(figure.processor) + "): median"
                                       : std::string("One core: median"),
                                 SpreadOf(figure.Speeds())));
    }
    // Left out for a median of 0, which would divide by zero. A median of 12000 on all cores and
    // 1000 on one gives 12.00.
    if (one.median > 0) notes.push_back("All cores over one core: " + Decimal(spread.median / one.median, 2) + ".");
    const std::optional<double> onePerCycle = IterationsPerCycle(one.median, 1, mhz);
    // Both figures are needed for the pair: the text then reads like "0.500 on all, 0.600 on one".
    // With either missing, the first text stays as it is.
    if (perCycle && onePerCycle) cycles += " on all, " + Decimal(*onePerCycle, 3) + " on one";
  } else {
    notes.push_back(SpreadText("Median", spread));
  }
  if (mhz) {
    // Shows the two clocks separately, while the figures above use the single value from
    // MeasuredMhz; a gap between them tells the reader that the clock moved during the runs.
    cycles += "; clock measured " + MhzText(context.machine.measuredMhzBefore) + " before the runs, " +
              MhzText(context.machine.measuredMhzAfter) + " after";
  }
  notes.push_back("Iterations per cycle per processor: " + cycles + ".");
  const std::vector<KindWork> work = result.WorkByKind();
  // With one kind of core there is no division of work to show.
  if (work.size() > 1) notes.push_back("Work by kind: " + WorkByKindText(work) + ".");
  notes.push_back(result.Valid() ? "Every count valid: " + Grouped(result.ExpectedIterations()) + " iterations a run."
                                 : "INVALID: some counts are wrong; the speed is no benchmark figure.");
  return MarkdownText(title, table, notes);
}

// Laid out like RunCsv: processor, machine cells, then the figures of one thread count. Only the
// runs from CompleteRuns become rows, so a count that was broken off leaves no line.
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
    // Six cells for the six columns from "kernel" to "efficiency". The efficiency stays a fraction
    // here, where ScalingMarkdown shows a percentage.
    for (std::string cell : {KernelName(context), std::to_string(context.passes), std::to_string(run->threads),
                             Decimal(run->speed, 3), Decimal(run->speedUp, 4), Decimal(run->efficiency, 4)}) {
      row.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
  }
  return CsvText(table);
}

// Shows the same runs as ScalingCsv with fewer decimals, for reading rather than for further
// calculation.
std::string ScalingMarkdown(const BenchmarkResult& result) {
  const ResultContext& context = result.context;
  Table table;
  table.columns = {{"threads", "Threads"}, {"speed", "Speed [M iter/s]"}, {"speed_up", "Speed-up"},
                   {"efficiency", "Efficiency"}};
  for (const RunRecord* run : result.CompleteRuns()) {
    // The efficiency is a fraction and becomes a percentage: 0.912 is shown as "91.2 %".
    table.rows.push_back({std::to_string(run->threads), Decimal(run->speed, 1), Decimal(run->speedUp, 2),
                          Decimal(run->efficiency * 100, 1) + " %"});
  }
  const std::string title = "**orvmark " + context.version + " scaling**: " + context.processor + ", " +
                            KernelText(context.kernel) + " kernel, one thread a processor, speed the median of " +
                            Counted(static_cast<uint64_t>(context.passes), "pass", "passes") + "\n\n" +
                            MachineParagraph(context.machine);
  std::vector<std::string> notes;
  // The table holds complete runs only, so this note is what tells the reader why thread counts
  // may be absent at its end.
  if (result.stopSignal) notes.push_back("Stopped by " + SignalName(result.stopSignal) + ".");
  // Taken from the result as a whole rather than from the rows listed above.
  const size_t wrong = result.WrongScenes().size();
  notes.push_back(wrong == 0 ? std::string("Every count exact.")
                             : Counted(wrong, "wrong scene", "wrong scenes") + ": WRONG COUNTS.");
  return MarkdownText(title, table, notes);
}

// Needs comparisons[i - 1] to be results[i] against results[0], so there must be one entry for
// each result after the first; the index is not checked. Each row is put together from four parts:
// 12 cells about the result, 7 of its comparison, 3 for one core and 2 at the end, which add up to
// the 24 columns.
std::string ComparisonCsv(const std::vector<StoredResult>& results, const std::vector<Comparison>& comparisons) {
  Table table;
  // The order of these names is the order in which the parts of a row are joined below. Headings
  // stay blank, as this table is only written as CSV.
  for (const char* name :
       {"result", "file", "machine", "command", "kernel", "threads", "passes_per_speed", "valid", "runs",
        "median_million_iterations_per_second", "min_million_iterations_per_second",
        "max_million_iterations_per_second", "ratio", "median_ratio", "ratio_low", "ratio_high", "p_value", "method",
        "significant", "one_core_median_million_iterations_per_second", "one_core_ratio", "one_core_p_value",
        "variation_percent", "measured_mhz"}) {
    table.columns.push_back({name, ""});
  }
  for (size_t i = 0; i < results.size(); ++i) {
    const StoredResult& r = results[i];
    const Spread s = SpreadOf(r.speeds);
    // Text that came from a stored file passes through Printable first, so control characters in
    // it show as escapes. CsvCell still quotes the outcome where needed.
    std::vector<std::string> row = {std::to_string(i + 1), Printable(r.file), Printable(r.machine),
                                    Printable(r.command), Printable(r.kernel),
                                    std::to_string(r.threads), std::to_string(r.passesPerSpeed),
                                    r.valid ? "true" : "false", std::to_string(r.speeds.size()),
                                    Decimal(s.median, 3), Decimal(s.min, 3), Decimal(s.max, 3)};
    // Seven blanks, from ratio to significant, hold the places in the first result's row, which
    // has nothing to be compared with; without them its later cells would slide left.
    std::vector<std::string> against(7, "");
    // The one-core median belongs to the result itself and is given for the first one too. The
    // ratio and p-value after it need a comparison and stay blank until one is found.
    std::vector<std::string> oneCore = {r.oneCoreSpeeds.empty() ? "" : Decimal(Median(r.oneCoreSpeeds), 3), "", ""};
    if (i > 0) {
      const Comparison& c = comparisons[i - 1];
      const SpeedComparison& all = c.allCores;
      // Replaces all seven blanks at once, so this list must keep that length. The interval's ends
      // and the test can each be absent; their cells are then empty rather than 0, which would
      // read as a measured value.
      against = {Decimal(all.ratio.ratio, 5),
                 Decimal(all.medianRatio, 5),
                 all.ratio.low ? Decimal(*all.ratio.low, 5) : "",
                 all.ratio.high ? Decimal(*all.ratio.high, 5) : "",
                 all.test ? Significant(all.test->p, 4) : "",
                 all.test ? (all.test->method == RankMethod::Exact ? "exact" : "normal") : "",
                 all.test ? (all.Significant() ? "true" : "false") : ""};
      // The one-core comparison is optional and separate from the one on all cores, so a row can
      // have a full first part and blanks here.
      if (c.oneCore) {
        oneCore[1] = Decimal(c.oneCore->ratio.ratio, 5);
        oneCore[2] = c.oneCore->test ? Significant(c.oneCore->test->p, 4) : "";
      }
    }
    row.insert(row.end(), against.begin(), against.end());
    row.insert(row.end(), oneCore.begin(), oneCore.end());
    const std::optional<double> mhz = r.MeasuredMhz();
    row.push_back(Decimal(s.variationPercent, 2));
    row.push_back(mhz ? Decimal(*mhz, 2) : "");
    table.rows.push_back(std::move(row));
  }
  return CsvText(table);
}

// Has the same precondition as ComparisonCsv: comparisons[i - 1] belongs to results[i]. What does
// not fit into the 11 columns, such as warnings and the one-core comparison, goes into notes that
// name the result by its number in the first column.
std::string ComparisonMarkdown(const std::vector<StoredResult>& results, const std::vector<Comparison>& comparisons,
                               const std::string& version) {
  Table table;
  table.columns = {{"result", "#"},
                   {"file", "Result", false},
                   {"machine", "Machine", false},
                   {"kernel", "Kernel", false},
                   {"threads", "Threads"},
                   {"runs", "Runs"},
                   {"median", "Median [M iter/s]"},
                   {"ratio", "Ratio"},
                   {"interval", "95 % interval"},
                   {"p", "p"},
                   {"verdict", "", false}};
  table.columns.back().heading = "Test";
  std::vector<std::string> notes;
  for (size_t i = 0; i < results.size(); ++i) {
    const StoredResult& r = results[i];
    // The first 7 of the 11 cells; each branch below must add exactly 4 more, for ratio, interval,
    // p and test.
    std::vector<std::string> row = {std::to_string(i + 1), Printable(r.file), Printable(r.machine),
                                    Printable(r.kernel), std::to_string(r.threads),
                                    std::to_string(r.speeds.size()), Decimal(Median(r.speeds), 1)};
    if (!r.valid) notes.push_back("Result " + std::to_string(i + 1) + ": wrong counts: its speeds are no benchmark figure.");
    if (i == 0) {
      // The first result is the yardstick: its ratio to itself is 1, and there is neither interval
      // nor test to show.
      row.insert(row.end(), {"1", "", "", "(the first)"});
    } else {
      const Comparison& c = comparisons[i - 1];
      const SpeedComparison& all = c.allCores;
      row.push_back(RatioText(all.ratio.ratio));
      // Only low is tested before both ends are read, which relies on the two being set together.
      // Without an interval the cell tells the user what would give one.
      row.push_back(all.ratio.low ? RatioText(*all.ratio.low) + " to " + RatioText(*all.ratio.high) : "needs more runs");
      row.push_back(all.test ? Significant(all.test->p, 2) : "");
      row.push_back(VerdictText(all));
      for (const std::string& warning : c.warnings) {
        notes.push_back("Result " + std::to_string(i + 1) + ": " + Printable(warning) + ".");
      }
      for (const std::string& note : c.notes) notes.push_back("Result " + std::to_string(i + 1) + ": " + note + ".");
      // One-core figures have no columns in this table, so they are written out as a note with
      // ratio, interval and test.
      if (c.oneCore) {
        notes.push_back("Result " + std::to_string(i + 1) + ", one core: ratio " + RatioText(c.oneCore->ratio.ratio) +
                        ", " + IntervalText(*c.oneCore) + "; " + TestText(*c.oneCore) + ".");
      }
    }
    table.rows.push_back(std::move(row));
  }
  const std::string title = "**orvmark " + version +
                            " compare**: speeds in million iterations per second, each result against the first "
                            "(ratio: Hodges-Lehmann; test: Mann-Whitney U, two-sided, significant where p < 0.05)";
  return MarkdownText(title, table, notes);
}

}  // namespace orv::cli
