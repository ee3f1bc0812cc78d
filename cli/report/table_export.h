// Tables for people to paste: as CSV for a spreadsheet (a header row of
// names for scripts, then a row per line of the table) and as Markdown for
// an issue or a note (a title, the table with its headings, lines below).
// Numbers come in as text already (Decimal, Significant), with '.'
// decimals whatever the locale.
#pragma once

#include <string>
#include <vector>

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

}  // namespace orv::cli
