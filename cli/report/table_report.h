// Tables for people to paste: as CSV for a spreadsheet (a header row of
// names for scripts, then a row per line of the table) and as Markdown for
// an issue or a note (a title, the table with its headings, lines below).
// Numbers come in as text already (Decimal, Significant), with '.'
// decimals whatever the locale.
//
// The run's and the scaling measurement's results as tables: CSV (a row per
// run, or per thread count, with what ran where in every row, so that files
// of several machines can be put together) and Markdown (what ran where as
// the title, the machine in a line under it, the table, the summary below).
// A run's one-core runs, where it has them, are rows after those of every
// processor. And the comparison of stored results, a row a result.
#pragma once

#include <string>
#include <vector>

#include "cli/engine/result.h"
#include "cli/report/comparison.h"

namespace orv::cli {

struct TableColumn {
  std::string name;     // CSV: "million_iterations_per_second"
  std::string heading;  // Markdown: "Speed [M iter/s]"
  bool numeric = true;  // Markdown: right-aligned
};

struct Table {
  std::vector<TableColumn> columns;
  std::vector<std::vector<std::string>> rows;  // a cell for each column; "" where there is nothing
};

// RFC 4180: a cell holding a comma, a quote or a line end in quotes, its
// quotes doubled; lines end in "\n".
std::string CsvText(const Table& table);

// The title as a paragraph of its own, the table, then each of notes as a
// paragraph of its own; '|' in a cell escaped, a line end made a blank.
std::string MarkdownText(const std::string& title, const Table& table, const std::vector<std::string>& notes);

// The runs: processor, machine, system, measured_mhz, kernel, threads,
// one_core (true for a one-core run), passes, run, seconds, iterations,
// million_iterations_per_second, valid.
std::string RunCsv(const BenchmarkResult& result);
std::string RunMarkdown(const BenchmarkResult& result);

// The thread counts measured in full: processor, machine, system,
// measured_mhz, kernel, passes_per_count, threads,
// million_iterations_per_second, speed_up, efficiency.
std::string ScalingCsv(const BenchmarkResult& result);
std::string ScalingMarkdown(const BenchmarkResult& result);

// The comparison: a row a result, each after the first with its ratio,
// interval and test against the first; what the files say shown escaped
// (Printable).
std::string ComparisonCsv(const std::vector<StoredResult>& results, const std::vector<Comparison>& comparisons);
std::string ComparisonMarkdown(const std::vector<StoredResult>& results, const std::vector<Comparison>& comparisons,
                               const std::string& version);

}  // namespace orv::cli
