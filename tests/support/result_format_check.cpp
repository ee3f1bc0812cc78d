/*
 * Reads the key tables out of a Markdown document and holds JSON results against them, in both
 * directions. ReadTables turns the text into tables. A check starts in Problems or ProblemsOf,
 * which choose the keys of the top level; CheckObject and Descend then call each other down the
 * nested objects, building the dotted path that Find looks up. Findings gather in problems_, which
 * starts empty at each check, while reached_ is kept from one check to the next, so ask for
 * unreached tables after the last.
 */
#include "tests/support/result_format_check.h"

#include <regex>

#include "tests/support/text_files.h"

namespace orv::result_format {

using nlohmann::json;

namespace {

// "*" for the context block.
constexpr const char* EveryResult = "*";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::vector<Table> ReadTables(const std::string& document) {
  std::vector<Table> tables;
  // A row such as "| `count` | integer | Rows done |" gives the key count and the type "integer".
  // The type cell is trimmed of its trailing space and may hold no "|".
  const std::regex keyRow(R"(^\| `([a-z0-9_]+)` \| ([^|]+?) \| .*\|$)");
  const std::regex path("`([a-z0-9_.\\[\\] -]+)`");
  bool inTable = false;
  for (const std::string& line : test_text::Lines(document)) {
    if (line.rfind("| Key of ", 0) == 0) {
      Table table;
      // Only the first cell is searched for paths, so names in backticks in the other column heads
      // are not taken for objects. One head may name several.
      const std::string head = line.substr(0, line.find(" | ", 2));
      if (head == "| Key of every result") table.paths.push_back(EveryResult);
      for (std::sregex_iterator m(head.begin(), head.end(), path), end; m != end; ++m) {
        table.paths.push_back((*m)[1].str());
      }
      tables.push_back(table);
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    std::smatch row;
    if (std::regex_match(line, row, keyRow)) {
      tables.back().keys[row[1].str()] = row[2].str();
    } else if (line.rfind("|---", 0) != 0) {
      // The "|---" line under the head is passed over; any other line that is no key row, a blank
      // one included, ends the table.
      inTable = false;
    }
  }
  return tables;
}

bool OfType(const json& value, const std::string& type) {
  std::vector<std::string> alternatives;
  for (size_t start = 0;;) {
    const size_t or_ = type.find(" or ", start);
    // "integer or null" splits at 7 into "integer", then from 11 into "null". For the last part
    // or_ is npos, and substr cuts the oversized length at the end of the text.
    alternatives.push_back(type.substr(start, or_ - start));
    if (or_ == std::string::npos) break;
    start = or_ + 4;
  }
  for (const std::string& t : alternatives) {
    if (t == "string" && value.is_string()) return true;
    if (t == "integer" && value.is_number_integer()) return true;
    // Integers pass as numbers too, but 5.0 does not pass as "integer". A type name not listed
    // here matches no value.
    if (t == "number" && value.is_number()) return true;
    if (t == "boolean" && value.is_boolean()) return true;
    if (t == "null" && value.is_null()) return true;
    if ((t == "object" || t == "object of integers") && value.is_object()) {
      if (t == "object") return true;
      // Stays true for an empty object, which therefore passes as "object of integers"; empty
      // arrays pass likewise below.
      bool all = true;
      for (const auto& [key, item] : value.items()) all = all && item.is_number_integer();
      if (all) return true;
    }
    if ((t == "array" || t == "array of numbers" || t == "array of integers" || t == "array of strings") &&
        value.is_array()) {
      if (t == "array") return true;
      bool all = true;
      for (const json& item : value) {
        all = all && (t == "array of numbers"    ? item.is_number()
                      : t == "array of integers" ? item.is_number_integer()
                                                 : item.is_string());
      }
      if (all) return true;
    }
  }
  return false;
}

std::map<std::string, std::string> FormatCheck::KeysOfResult(const std::string& command) {
  std::map<std::string, std::string> keys;
  for (const std::string& path : {std::string(EveryResult), command}) {
    const Table* table = Find(path);
    if (!table) {
      problems_.push_back(where_ + "no table of " + path);
      continue;
    }
    // insert keeps what is there, so where both tables have a key, the context block's type holds.
    keys.insert(table->keys.begin(), table->keys.end());
  }
  return keys;
}

std::vector<std::string> FormatCheck::Problems(const json& result, const std::string& command) {
  problems_.clear();
  where_.clear();
  if (!result.is_object()) return {"the result is no object"};
  // KeysOfResult runs before CheckObject is entered, so a missing table is reported ahead of the
  // key problems, and the keys that were found are still checked.
  CheckObject(result, command, KeysOfResult(command));
  return problems_;
}

std::vector<std::string> FormatCheck::ProblemsOf(const json& result, const std::string& path) {
  problems_.clear();
  where_.clear();
  if (!result.is_object()) return {"the result is no object"};
  const Table* table = Find(path);
  if (!table) return {"no table of " + path};
  CheckObject(result, path, table->keys);
  return problems_;
}

std::vector<std::string> FormatCheck::UnreachedWhere(const std::string& prefix, bool starting) const {
  std::vector<std::string> unreached;
  for (size_t i = 0; i < tables_.size(); ++i) {
    if (reached_.count(i)) continue;
    for (const std::string& path : tables_[i].paths) {
      if (StartsWith(path, prefix) == starting) {
        unreached.push_back(path);
        // One path is enough to name the table, so it is listed once however many of its paths
        // fit.
        break;
      }
    }
  }
  return unreached;
}

const Table* FormatCheck::Find(const std::string& path) {
  for (size_t i = 0; i < tables_.size(); ++i) {
    for (const std::string& p : tables_[i].paths) {
      if (p == path) {
        // Looking a table up is what counts as reaching it, whatever the check of its keys then
        // finds. The index is stored because tables_ does not change after construction.
        reached_.insert(i);
        return &tables_[i];
      }
    }
  }
  return nullptr;
}

// The table of an object at path: its own, or, for an object of the
// context block ("run.machine"), the context block's ("machine").
const Table* FormatCheck::TableOf(const std::string& path) {
  if (const Table* own = Find(path)) return own;
  const size_t dot = path.find('.');
  // Only the first part is dropped: "run.machine.cache" is looked up as "machine.cache", not as
  // "cache".
  return dot == std::string::npos ? nullptr : Find(path.substr(dot + 1));
}

void FormatCheck::CheckObject(const json& object, const std::string& path,
                              const std::map<std::string, std::string>& keys) {
  for (const auto& [key, value] : object.items()) {
    const auto documented = keys.find(key);
    if (documented == keys.end()) {
      problems_.push_back(where_ + path + "." + key + " is not documented");
      continue;
    }
    const std::string& type = documented->second;
    if (!OfType(value, type)) {
      problems_.push_back(where_ + path + "." + key + " is " + value.dump() + ", not " + type);
      // A value of the wrong type is not descended into, so it gives one problem and not a string
      // of others from inside it.
      continue;
    }
    if (type.find("object of") != std::string::npos) continue;  // keys of its own, as said
    if (value.is_object()) Descend(value, path + "." + key);
    if (value.is_array()) {
      for (const json& item : value) {
        // Items share one path without their index: each object in the array runs of "run" is
        // checked as "run.runs[]", and a fault in two items is reported twice.
        if (item.is_object()) Descend(item, path + "." + key + "[]");
      }
    }
  }
  for (const auto& [key, type] : keys) {
    // Presence alone is asked here, so a key of type "integer or null" must be written as null and
    // not left out.
    if (!object.contains(key)) problems_.push_back(where_ + path + "." + key + " is documented but not written");
  }
}

void FormatCheck::Descend(const json& object, const std::string& path) {
  const auto inside = inside_.find(path);
  if (inside != inside_.end()) {
    // A whole result of orvmark, its keys beside those of path's own table;
    // the objects inside it are of that command ("run.runs[]").
    std::map<std::string, std::string> keys = KeysOfResult(inside->second);
    if (const Table* own = Find(path)) {
      keys.insert(own->keys.begin(), own->keys.end());
    } else {
      problems_.push_back(where_ + path + " is an object no table documents");
    }
    const std::string outer = where_;
    // With command "run" inside path P, problems read "P > run.key ...". Results nested deeper add
    // their own part, and outer is put back so that the objects checked next do not carry this
    // prefix.
    where_ += path + " > ";
    CheckObject(object, inside->second, keys);
    where_ = outer;
    return;
  }
  const Table* table = TableOf(path);
  if (!table) {
    problems_.push_back(where_ + path + " is an object no table documents");
    return;
  }
  // The full path is passed on even when the table is the context block's, so problems name
  // "run.machine" and deeper lookups still have a first part to drop.
  CheckObject(object, path, table->keys);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace orv::result_format
