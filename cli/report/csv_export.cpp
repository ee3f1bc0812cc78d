/*
 * Turns a table into CSV text, the column names as the first line and then one line per row, with
 * quotes only around cells that need them.
 */
#include "cli/report/table_export.h"

namespace orv::cli {
namespace {

std::string Cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted(1, '"');
  for (char c : text) {
    // A quote within a quoted cell is doubled: a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

void Line(std::string& text, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += ',';
    text += Cell(cells[i]);
  }
  text += '\n';
}

}  // namespace

std::string CsvText(const Table& table) {
  std::string text;
  std::vector<std::string> names;
  for (const TableColumn& column : table.columns) names.push_back(column.name);
  Line(text, names);
  for (const std::vector<std::string>& row : table.rows) Line(text, row);
  return text;
}

}  // namespace orv::cli
