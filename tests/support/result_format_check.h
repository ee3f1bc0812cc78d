// The check of a written result against docs/result-format.md: every key
// written is documented, in the table of the object it is in, with its type;
// every key documented for that object is written. Each table of the
// document names its objects in the head of its first column ("Key of
// `run.runs[]`"); "Key of every result" is the context block, at the top
// level of every result of orvmark. orvmark-mpi's results have tables of
// their own at the top ("Key of `orvmark-mpi run`") and hold each rank's
// orvmark result whole, a few keys added (ResultInside).
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace orv::result_format {

struct Table {
  std::vector<std::string> paths;           // the objects it is of
  std::map<std::string, std::string> keys;  // key -> its type as written
};

// The document's tables, each with its objects' paths ("*" for the context block).
std::vector<Table> ReadTables(const std::string& document);

// Whether the value is of one of the types "A or B or ...".
bool OfType(const nlohmann::json& value, const std::string& type);

class FormatCheck {
 public:
  explicit FormatCheck(std::vector<Table> tables) : tables_(std::move(tables)) {}

  // Each object at `path` is a whole result of orvmark's `command` (the
  // context block and that command's keys), besides the keys of path's own table.
  void ResultInside(const std::string& path, const std::string& command) { inside_[path] = command; }

  // What in a result of orvmark's `command` departs from the document, one line each.
  std::vector<std::string> Problems(const nlohmann::json& result, const std::string& command);

  // The same of a result whose top level is the table of `path` alone
  // ("orvmark-mpi run").
  std::vector<std::string> ProblemsOf(const nlohmann::json& result, const std::string& path);

  // The tables of which some path starts with `prefix` that no result
  // checked so far reached ("": every table).
  std::vector<std::string> Unreached(const std::string& prefix = "") const { return UnreachedWhere(prefix, true); }

  // The tables none of whose paths starts with `prefix` that no result
  // checked so far reached.
  std::vector<std::string> UnreachedBut(const std::string& prefix) const { return UnreachedWhere(prefix, false); }

 private:
  std::vector<std::string> UnreachedWhere(const std::string& prefix, bool starting) const;
  const Table* Find(const std::string& path);
  const Table* TableOf(const std::string& path);
  std::map<std::string, std::string> KeysOfResult(const std::string& command);
  void CheckObject(const nlohmann::json& object, const std::string& path,
                   const std::map<std::string, std::string>& keys);
  void Descend(const nlohmann::json& object, const std::string& path);

  std::vector<Table> tables_;
  std::map<std::string, std::string> inside_;
  std::set<size_t> reached_;
  std::vector<std::string> problems_;
  std::string where_;  // the path of the result a result inside another is checked in, with " > "
};

// The lines, each ended by a newline.
std::string Joined(const std::vector<std::string>& lines);

}  // namespace orv::result_format
