/*
 * Writes a table as Markdown into one string: title, headings, alignment row, data rows, then
 * notes. Headings and data cells share Line and its escaping, while the title and notes go in as
 * given.
 */
#include "cli/report/table_export.h"

namespace orv::cli {
namespace {

// A cell on one line, its bars not taken for the table's.
std::string Cell(const std::string& text) {
  std::string cell;
  for (char c : text) {
    // The backslash goes before the bar, so a|b becomes a\|b and stays one cell.
    if (c == '|') cell += '\\';
    cell += (c == '\n' || c == '\r') ? ' ' : c;
  }
  return cell;
}

void Line(std::string& text, const std::vector<std::string>& cells) {
  text += '|';
  for (const std::string& cell : cells) {
    text += ' ';
    text += Cell(cell);
    text += " |";
  }
  text += '\n';
}

}  // namespace

std::string MarkdownText(const std::string& title, const Table& table, const std::vector<std::string>& notes) {
  std::string text = title;
  text += "\n\n";
  std::vector<std::string> headings;
  for (const TableColumn& column : table.columns) headings.push_back(column.heading);
  Line(text, headings);
  text += '|';
  // The colon on the right aligns numeric columns to the right.
  for (const TableColumn& column : table.columns) text += column.numeric ? " ---: |" : " --- |";
  text += '\n';
  for (const std::vector<std::string>& row : table.rows) Line(text, row);
  for (const std::string& note : notes) {
    // The blank line ends the table; without it a note could be read as another row.
    text += '\n';
    text += note;
    text += '\n';
  }
  return text;
}

}  // namespace orv::cli
