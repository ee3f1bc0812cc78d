/*
 * Turns the JSON text of a stored result into a StoredResult for compare, or into a message that
 * says why it cannot be used. ReadStoredResult parses and hands over to ResultOf, which checks
 * program and format first, then the common keys, and then reads the speeds from wherever the
 * command keeps them. The small accessors throw Unreadable on a missing key or a wrong type, and
 * ReadStoredResult turns that into the error text. Facts that merely describe the machine are
 * treated more gently: Fact and ClockAt leave them out instead of refusing the result.
 */
#include "cli/report/result_reader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cli/report/json_report.h"
#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

using json = nlohmann::json;

// Why a result cannot be read; caught in ReadStoredResult.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The check comes before the [] because on a const json that operator must not be given a missing
// key. contains is false for anything but an object, so a number or an array ends in the same
// message. The reference points into the parsed document and is valid only as long as that is.
const json& At(const json& object, const std::string& key) {
  if (!object.contains(key)) throw Unreadable("no \"" + key + "\"");
  return object[key];
}

std::string StringAt(const json& object, const std::string& key) {
  const json& value = At(object, key);
  if (!value.is_string()) throw Unreadable("\"" + key + "\" is not a string");
  return value.get<std::string>();
}

int CountAt(const json& object, const std::string& key) {
  const json& value = At(object, key);
  // The upper limit of 2^30, 1,073,741,824, makes the value fit an int for the get below. A number
  // written as 8.0 is a floating-point value to the library and is refused.
  if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 1 << 30) {
    throw Unreadable("\"" + key + "\" is not a whole number");
  }
  return value.get<int>();
}

bool BooleanAt(const json& object, const std::string& key) {
  const json& value = At(object, key);
  if (!value.is_boolean()) throw Unreadable("\"" + key + "\" is not true or false");
  return value.get<bool>();
}

const json& ArrayAt(const json& object, const std::string& key) {
  const json& value = At(object, key);
  if (!value.is_array()) throw Unreadable("\"" + key + "\" is not an array");
  return value;
}

// Two checks in turn: first that there is a finite number above 0, then that it lies within the
// plausible limits, which are themselves still accepted. where names the place in the document and
// begins the message.
double Speed(const json& value, const std::string& where) {
  if (!value.is_number() || !(value.get<double>() > 0) || !std::isfinite(value.get<double>())) {
    throw Unreadable(where + " holds a speed that is not a number above 0");
  }
  const double speed = value.get<double>();
  if (speed < SlowestPlausibleSpeed || speed > FastestPlausibleSpeed) {
    throw Unreadable(where + " holds a speed of " + Significant(speed, 6) +
                     " million iterations per second, outside any plausible (" + Significant(SlowestPlausibleSpeed, 1) +
                     " to " + Significant(FastestPlausibleSpeed, 1) + ")");
  }
  return speed;
}

// The speeds of a run's runs: each one's million_iterations_per_second.
std::vector<double> RunSpeeds(const json& object, const std::string& where) {
  std::vector<double> speeds;
  for (const json& run : ArrayAt(object, "runs")) {
    if (!run.is_object()) throw Unreadable(where + "\"runs\" holds something other than a run");
    speeds.push_back(Speed(At(run, "million_iterations_per_second"), where + "\"runs\""));
  }
  return speeds;
}

// For arrays of bare numbers, such as pass_speeds; RunSpeeds is for arrays of run objects. Both
// return an empty list for an empty array and leave it to the caller to judge that.
std::vector<double> SpeedList(const json& array, const std::string& where) {
  std::vector<double> speeds;
  for (const json& value : array) speeds.push_back(Speed(value, where));
  return speeds;
}

// A key of the machine object where it is there and of the type asked for.
const json* Fact(const json& machine, const char* key, bool (json::*is)() const noexcept) {
  // A fact that is missing, null or of another type gives nullptr in each case, so the caller just
  // skips it. The type test is one of the library's own, called on the value through a member
  // pointer.
  if (!machine.contains(key)) return nullptr;
  const json& value = machine[key];
  return (value.*is)() ? &value : nullptr;
}

std::string Whole(double value) { return Decimal(std::round(value), 0); }

// The machine in one line: the brand, the logical processors and what sets
// the speed (SMT, clocks, governor, virtual machine, kernel release), each
// where the result has it.
std::string MachineLine(const json& result, const std::string& brand) {
  std::string line = brand;
  const json* machine = result.contains("machine") && result["machine"].is_object() ? &result["machine"] : nullptr;
  if (!machine) {
    if (result.contains("available_logical_processors") && result["available_logical_processors"].is_number_integer()) {
      const auto n = result["available_logical_processors"].get<uint64_t>();
      line += ", " + Counted(n, "logical processor", "logical processors");
    }
    return line;
  }
  const json& m = *machine;
  if (const json* b = Fact(m, "brand", &json::is_string)) line = b->get<std::string>();
  const json* online = Fact(m, "processors_online", &json::is_number_integer);
  const json* allowed = Fact(m, "processors_allowed", &json::is_number_integer);
  // Both counts are shown only where they differ: 8 allowed and 16 online give "8 of 16 logical
  // processors". If they agree, or one is missing, a single count is enough.
  if (online && allowed && allowed->get<uint64_t>() != online->get<uint64_t>()) {
    line += ", " + std::to_string(allowed->get<uint64_t>()) + " of " +
            Counted(online->get<uint64_t>(), "logical processor", "logical processors");
  } else if (online || allowed) {
    line += ", " + Counted((online ? online : allowed)->get<uint64_t>(), "logical processor", "logical processors");
  }
  if (const json* smt = Fact(m, "smt", &json::is_boolean)) line += smt->get<bool>() ? ", SMT on" : ", SMT off";
  if (const json* max = Fact(m, "max_mhz", &json::is_number)) line += ", max " + Whole(max->get<double>()) + " MHz";
  if (const json* measured = Fact(m, "measured_mhz_before", &json::is_number)) {
    line += ", measured " + Whole(measured->get<double>()) + " MHz";
  }
  if (const json* governor = Fact(m, "governor", &json::is_string)) line += ", " + governor->get<std::string>();
  if (const json* vm = Fact(m, "virtual_machine", &json::is_boolean); vm && vm->get<bool>()) line += ", virtual machine";
  // Results written before the key was there are all Linux's.
  const json* os = Fact(m, "os", &json::is_string);
  if (const json* release = Fact(m, "os_release", &json::is_string)) {
    line += ", " + (os ? os->get<std::string>() : std::string("Linux")) + " " + release->get<std::string>();
  }
  return line;
}

// "formats 1 and 2"
std::string FormatsRead() {
  std::string text = OldestReadFormat == ResultFormat ? "format " : "formats ";
  for (int format = OldestReadFormat; format <= ResultFormat; ++format) {
    if (format > OldestReadFormat) text += format == ResultFormat ? " and " : ", ";
    text += std::to_string(format);
  }
  return text;
}

// The format of a result, refused where compare does not read it. An
// orvmark-mpi result of format 1 has none of its own: its ranks' tell it.
void CheckFormat(const json& j) {
  const json* format = j.contains("format") ? &j["format"] : nullptr;
  // The key "program" is read here without a check, so ResultOf has to test it before it calls
  // this. Only the first rank is looked at, and its format stands for the whole cluster's.
  if (!format && j["program"] == "orvmark-mpi" && j.contains("ranks_slowest_first") &&
      j["ranks_slowest_first"].is_array() && !j["ranks_slowest_first"].empty() &&
      j["ranks_slowest_first"][0].is_object() && j["ranks_slowest_first"][0].contains("format")) {
    format = &j["ranks_slowest_first"][0]["format"];
  }
  if (!format) {
    throw Unreadable("a result without \"format\", written before results had one; this orvmark reads " +
                     FormatsRead());
  }
  if (!format->is_number_integer()) throw Unreadable("\"format\" is not a whole number");
  if (*format < OldestReadFormat || *format > ResultFormat) {
    throw Unreadable("a result of format " + format->dump() + "; this orvmark reads " + FormatsRead());
  }
}

std::optional<double> ClockAt(const json& result, const char* key) {
  if (!result.contains("machine") || !result["machine"].is_object()) return std::nullopt;
  const json* mhz = Fact(result["machine"], key, &json::is_number);
  // A clock of 0 or below counts as not measured and does not make the result unreadable.
  if (!mhz || !(mhz->get<double>() > 0) || !std::isfinite(mhz->get<double>())) return std::nullopt;
  return mhz->get<double>();
}

// The distinct values of each rank's key, in the order of the ranks, joined by " + ".
std::string OfEveryRank(const json& ranks, const char* key) {
  std::vector<std::string> seen;
  for (const json& rank : ranks) {
    const std::string value = StringAt(rank, key);
    // Values a, b, a give "a + b"; the search through seen keeps the order of first appearance,
    // which a sorted set would lose.
    if (std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
  }
  return Joined(seen, " + ");
}

// orvmark-mpi run's result: the cluster's figures, one a run, over every
// rank's workers; the machine is each rank's, the hosts counted.
void ReadClusterRun(const json& j, StoredResult& r) {
  const json& ranks = ArrayAt(j, "ranks_slowest_first");
  if (ranks.empty()) throw Unreadable("no rank's result (\"ranks_slowest_first\" is empty)");
  std::vector<std::string> hosts;
  std::vector<std::string> machines;
  for (const json& rank : ranks) {
    if (!rank.is_object()) throw Unreadable("\"ranks_slowest_first\" holds something other than a rank's result");
    // Adds up over the ranks: two ranks of 8 threads give 16. Hosts and machine lines are gathered
    // without repeats, so identical machines are described once.
    r.threads += CountAt(rank, "threads");
    const std::string host = StringAt(rank, "host");
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
    const std::string machine = MachineLine(rank, StringAt(rank, "processor"));
    if (std::find(machines.begin(), machines.end(), machine) == machines.end()) machines.push_back(machine);
  }
  r.ranks = CountAt(j, "ranks");
  r.kernel = OfEveryRank(ranks, "kernel");
  r.processor = OfEveryRank(ranks, "processor");
  r.machine = Counted(static_cast<uint64_t>(r.ranks), "rank", "ranks") + " on " +
              Counted(hosts.size(), "host", "hosts") + ": ";
  for (size_t i = 0; i < machines.size(); ++i) r.machine += (i > 0 ? "; " : "") + machines[i];
  r.passesPerSpeed = CountAt(j, "passes");
  // These are the cluster's own runs at the top level, not those inside the ranks.
  r.speeds = RunSpeeds(j, "");
}

StoredResult ResultOf(const json& j, const std::string& file) {
  // contains has to come before the key is read, and comparing with a string also rules out a
  // program that is no string, so the get below finds the type it asks for.
  if (!j.is_object() || !j.contains("program") || (j["program"] != "orvmark" && j["program"] != "orvmark-mpi")) {
    throw Unreadable("not an orvmark result (no \"program\": \"orvmark\" or \"orvmark-mpi\")");
  }
  CheckFormat(j);
  StoredResult r;
  r.file = file;
  r.program = j["program"].get<std::string>();
  r.command = StringAt(j, "command");
  if (r.command == "compare") throw Unreadable("a comparison (orvmark compare --json), not a result");
  r.version = StringAt(j, "version");
  r.valid = BooleanAt(j, "valid");
  // A cluster result ends in this branch. Its clocks and one-core speeds are left as StoredResult
  // has them at the start.
  if (r.program == "orvmark-mpi") {
    if (r.command != "run") {
      throw Unreadable("an orvmark-mpi result of the command \"" + r.command +
                       "\": compare reads orvmark-mpi run's, whose speeds are the cluster's");
    }
    ReadClusterRun(j, r);
    if (r.speeds.empty()) throw Unreadable("no speed measured in full");
    return r;
  }
  r.kernel = StringAt(j, "kernel");
  r.processor = StringAt(j, "processor");
  r.machine = MachineLine(j, r.processor);
  r.mhzBefore = ClockAt(j, "measured_mhz_before");
  r.mhzAfter = ClockAt(j, "measured_mhz_after");
  if (r.command == "run") {
    r.threads = CountAt(j, "threads");
    r.passesPerSpeed = CountAt(j, "passes");
    r.speeds = RunSpeeds(j, "");
    if (j.contains("one_core") && j["one_core"].is_object()) r.oneCoreSpeeds = RunSpeeds(j["one_core"], "\"one_core\" ");
    // Each kind's one-core figure, where there are several kinds.
    if (j.contains("one_core_other_kinds") && j["one_core_other_kinds"].is_array() &&
        !j["one_core_other_kinds"].empty()) {
      const auto kindOf = [](const json& figure, const std::string& where) {
        if (!figure.is_object() || !figure.contains("kind") || !figure["kind"].is_string()) {
          throw Unreadable(where + " has no \"kind\" naming its kind of core");
        }
        return figure["kind"].get<std::string>();
      };
      // The main kind is repeated at the head of the list, so with two kinds oneCoreKinds has two
      // entries, the first with the same speeds as oneCoreSpeeds. With one kind the list stays
      // empty.
      r.oneCoreKinds.emplace_back(kindOf(j["one_core"], "\"one_core\""), r.oneCoreSpeeds);
      for (const json& figure : j["one_core_other_kinds"]) {
        const std::string kind = kindOf(figure, "an element of \"one_core_other_kinds\"");
        r.oneCoreKinds.emplace_back(kind, RunSpeeds(figure, "\"one_core_other_kinds\" "));
      }
    }
  } else if (r.command == "stress") {
    r.threads = CountAt(j, "threads");
    r.passesPerSpeed = 1;
    r.speeds = SpeedList(ArrayAt(j, "pass_speeds"), "\"pass_speeds\"");
  } else if (r.command == "scaling") {
    const json& rows = ArrayAt(j, "rows");
    if (rows.empty()) throw Unreadable("no thread count measured in full (\"rows\" is empty)");
    // back() needs the test for an empty list above. The earlier rows are passed over, so a
    // scaling result is compared by this one thread count alone.
    const json& last = rows.back();  // the most threads
    if (!last.is_object()) throw Unreadable("\"rows\" holds something other than a row");
    r.threads = CountAt(last, "threads");
    r.passesPerSpeed = 1;
    r.speeds = SpeedList(ArrayAt(last, "pass_speeds"), "\"rows\"");
  } else {
    throw Unreadable("a result of the command \"" + r.command + "\", which compare does not read");
  }
  // Past this line a result has at least one speed, whether from a run, a stress test or a scaling
  // measurement.
  if (r.speeds.empty()) throw Unreadable("no speed measured in full");
  return r;
}

}  // namespace

std::optional<double> StoredResult::MeasuredMhz() const {
  // 3,300 before and 3,200 after give 3,250. With one clock it is that one, and with none the
  // result is empty.
  if (mhzBefore && mhzAfter) return (*mhzBefore + *mhzAfter) / 2;
  return mhzBefore ? mhzBefore : mhzAfter;
}

std::optional<StoredResult> ReadStoredResult(const std::string& text, const std::string& file, std::string& error) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    const std::string what = e.what();
    const size_t at = what.find("parse error at ");
    // Cuts off what the library puts in front: "parse error at " has 15 characters, so the message
    // goes on with the position. Should the words not be found, the whole text is used.
    error = "not JSON: " + (at == std::string::npos ? what : what.substr(at + 15));
    return std::nullopt;
  } catch (const json::out_of_range& e) {
    // A number no double holds, "1e400": the library's words name it.
    const std::string what = e.what();
    const size_t at = what.find("number overflow parsing ");
    error = at == std::string::npos ? "not JSON: " + what
                                    : "a number beyond the range of a double: " + what.substr(at + 24);
    return std::nullopt;
  }
  try {
    // Only Unreadable is caught below. Code reached from here therefore has to test a value's type
    // before get, since the library's own type errors would pass through to the caller.
    return ResultOf(j, file);
  } catch (const Unreadable& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace orv::cli
