// Every result the program writes (run, stress, scaling) held against
// docs/result-format.md: every key written is documented, in the table of
// the object it is in, with its type; every key documented for that object
// is written. Each table of the document names its object in the head of its
// first column ("Key of `run.runs[]`"); "Key of every result" is the context
// block, at the top level of every command. The runs carry a planted wrong
// count, so that the objects of wrong sums, scenes and rows are written too.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/program_harness.h"
#include "tests/text_files.h"

namespace orv {
namespace {

using nlohmann::json;
using test_text::Lines;
using test_text::ReadFile;

// "*" for the context block.
constexpr const char* EveryResult = "*";

struct Table {
  std::vector<std::string> paths;          // the objects it is of
  std::map<std::string, std::string> keys;  // key -> its type as written
};

// The document's tables, each with its objects' paths.
std::vector<Table> ReadTables(const std::string& document) {
  std::vector<Table> tables;
  const std::regex keyRow(R"(^\| `([a-z0-9_]+)` \| ([^|]+?) \| .*\|$)");
  const std::regex path("`([a-z0-9_.\\[\\]]+)`");
  bool inTable = false;
  for (const std::string& line : Lines(document)) {
    if (line.rfind("| Key of ", 0) == 0) {
      Table table;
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
      inTable = false;
    }
  }
  return tables;
}

// Whether the value is of one of the types "A or B or ...".
bool OfType(const json& value, const std::string& type) {
  std::vector<std::string> alternatives;
  for (size_t start = 0;;) {
    const size_t or_ = type.find(" or ", start);
    alternatives.push_back(type.substr(start, or_ - start));
    if (or_ == std::string::npos) break;
    start = or_ + 4;
  }
  for (const std::string& t : alternatives) {
    if (t == "string" && value.is_string()) return true;
    if (t == "integer" && value.is_number_integer()) return true;
    if (t == "number" && value.is_number()) return true;
    if (t == "boolean" && value.is_boolean()) return true;
    if (t == "null" && value.is_null()) return true;
    if ((t == "object" || t == "object of integers") && value.is_object()) {
      if (t == "object") return true;
      bool all = true;
      for (const auto& [key, item] : value.items()) all = all && item.is_number_integer();
      if (all) return true;
    }
    if ((t == "array" || t == "array of numbers") && value.is_array()) {
      if (t == "array") return true;
      bool all = true;
      for (const json& item : value) all = all && item.is_number();
      if (all) return true;
    }
  }
  return false;
}

class FormatCheck {
 public:
  explicit FormatCheck(std::vector<Table> tables) : tables_(std::move(tables)) {}

  // What in the result of `command` departs from the document, one line each.
  std::vector<std::string> Problems(const json& result, const std::string& command) {
    problems_.clear();
    if (!result.is_object()) return {"the result is no object"};
    std::map<std::string, std::string> top;
    for (const std::string& path : {std::string(EveryResult), command}) {
      const Table* table = Find(path);
      if (!table) {
        problems_.push_back("no table of " + path);
        continue;
      }
      top.insert(table->keys.begin(), table->keys.end());
    }
    CheckObject(result, command, top);
    return problems_;
  }

  // The tables no result checked so far reached.
  std::vector<std::string> Unreached() const {
    std::vector<std::string> unreached;
    for (size_t i = 0; i < tables_.size(); ++i) {
      if (!reached_.count(i)) unreached.push_back(tables_[i].paths.empty() ? "?" : tables_[i].paths.front());
    }
    return unreached;
  }

 private:
  const Table* Find(const std::string& path) {
    for (size_t i = 0; i < tables_.size(); ++i) {
      for (const std::string& p : tables_[i].paths) {
        if (p == path) {
          reached_.insert(i);
          return &tables_[i];
        }
      }
    }
    return nullptr;
  }

  // The table of an object at path: its own, or, for an object of the
  // context block ("run.machine"), the context block's ("machine").
  const Table* TableOf(const std::string& path) {
    if (const Table* own = Find(path)) return own;
    const size_t dot = path.find('.');
    return dot == std::string::npos ? nullptr : Find(path.substr(dot + 1));
  }

  void CheckObject(const json& object, const std::string& path, const std::map<std::string, std::string>& keys) {
    for (const auto& [key, value] : object.items()) {
      const auto documented = keys.find(key);
      if (documented == keys.end()) {
        problems_.push_back(path + "." + key + " is not documented");
        continue;
      }
      const std::string& type = documented->second;
      if (!OfType(value, type)) {
        problems_.push_back(path + "." + key + " is " + value.dump() + ", not " + type);
        continue;
      }
      if (type.find("object of") != std::string::npos) continue;  // keys of its own, as said
      if (value.is_object()) Descend(value, path + "." + key);
      if (value.is_array()) {
        for (const json& item : value) {
          if (item.is_object()) Descend(item, path + "." + key + "[]");
        }
      }
    }
    for (const auto& [key, type] : keys) {
      if (!object.contains(key)) problems_.push_back(path + "." + key + " is documented but not written");
    }
  }

  void Descend(const json& object, const std::string& path) {
    const Table* table = TableOf(path);
    if (!table) {
      problems_.push_back(path + " is an object no table documents");
      return;
    }
    CheckObject(object, path, table->keys);
  }

  std::vector<Table> tables_;
  std::set<size_t> reached_;
  std::vector<std::string> problems_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class ResultFormat : public testing::Test {
 protected:
  json RunForJson(const std::string& arguments, const std::string& environment = "") {
    const program_harness::Ended run = program_harness::RunInShell(
        "env " + environment + " " + ORVMARK_WITH_FAULT + " " + arguments + " --json -", directory_.Root());
    // Exit code 1: the planted count is wrong, and the result says so.
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << arguments << "\n" << run.err;
    EXPECT_TRUE(json::accept(run.out)) << arguments << "\n" << run.out.substr(0, 300);
    return json::accept(run.out) ? json::parse(run.out) : json();
  }

  program_harness::TestDirectory directory_{"orvmark-result-format-test-"};
};

TEST_F(ResultFormat, DocumentHasATableOfEveryCommandAndTheMachine) {
  const std::vector<Table> tables = ReadTables(ReadFile(RESULT_FORMAT));
  std::set<std::string> paths;
  for (const Table& table : tables) {
    EXPECT_FALSE(table.keys.empty()) << (table.paths.empty() ? "a table" : table.paths.front()) << " has no keys";
    paths.insert(table.paths.begin(), table.paths.end());
  }
  for (const char* path : {EveryResult, "machine", "machine.build", "run", "run.one_core", "run.runs[]", "stress",
                           "scaling", "scaling.rows[]"}) {
    EXPECT_TRUE(paths.count(path)) << path;
  }
}

// The check itself: a key too many, one missing and a wrong type are found.
TEST_F(ResultFormat, CheckFindsAnUndocumentedKeyAMissingOneAndAWrongType) {
  FormatCheck check(ReadTables(ReadFile(RESULT_FORMAT)));
  json result = RunForJson("--kernel six-lane --threads 1 --passes 1 --runs 1 --warmup 0");
  ASSERT_EQ(check.Problems(result, "run"), std::vector<std::string>{});
  struct Case {
    const char* what;
    void (*change)(json&);
    const char* problem;
  };
  const Case cases[] = {
      {"a key too many", [](json& j) { j["machine"]["frequency"] = 1; }, "run.machine.frequency is not documented"},
      {"a key missing", [](json& j) { j["runs"][0].erase("nanoseconds"); },
       "run.runs[].nanoseconds is documented but not written"},
      {"a number for an integer", [](json& j) { j["machine"]["processors_allowed"] = 1.5; },
       "run.machine.processors_allowed is 1.5, not integer"},
      {"null where none may be", [](json& j) { j["machine"]["build"]["compiler"] = nullptr; },
       "run.machine.build.compiler is null, not string"},
  };
  for (const Case& c : cases) {
    json changed = result;
    c.change(changed);
    EXPECT_EQ(check.Problems(changed, "run"), std::vector<std::string>{c.problem}) << c.what;
  }
}

TEST_F(ResultFormat, EveryResultWrittenIsAsDocumented) {
  FormatCheck check(ReadTables(ReadFile(RESULT_FORMAT)));
  struct Case {
    const char* command;
    const char* arguments;
    const char* fault;  // RUN PASS SCENE ROW COLUMN
  };
  const Case cases[] = {
      // Both figures, the first run's count wrong; then one figure, the
      // one-core run's count wrong (runs after every processor's count on).
      {"run", "--kernel six-lane --passes 1 --runs 1 --warmup 0", "1 1 5 300 7"},
      {"run", "--kernel six-lane --passes 1 --runs 1", "2 1 5 300 7"},
      {"run", "--kernel six-lane --threads 2 --passes 1 --runs 1", "1 1 5 300 7"},
      // A wrong row laid at its processor, and a scaling run's wrong scene.
      {"stress", "stress --kernel six-lane --threads 2 --duration 3s", "1 1 7 1 300"},
      {"scaling", "scaling --kernel six-lane --passes 1 --warmup 0", "1 1 7 17 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const json result = RunForJson(c.arguments, std::string("ORVMARK_PLANTED_FAULT='") + c.fault + "'");
    EXPECT_EQ(result.value("command", ""), c.command);
    EXPECT_EQ(Joined(check.Problems(result, c.command)), "");
  }
  // Every table was held against a written object.
  EXPECT_EQ(Joined(check.Unreached()), "");
}

}  // namespace
}  // namespace orv
