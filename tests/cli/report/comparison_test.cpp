// orvmark compare's parts: results read back from the JSON orvmark writes
// (and refused where they cannot be compared), the machine in one line, the
// comparison's warnings, its report; and the tables to paste, CSV and
// Markdown, with '.' decimals whatever the locale.
#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <sstream>
#include <string>
#include <vector>

#include "cli/engine/scaling_run.h"
#include "cli/report/comparison.h"
#include "cli/report/json_report.h"
#include "cli/report/result_reader.h"
#include "cli/report/run_report.h"
#include "cli/report/table_report.h"
#include "cli/report/text_format.h"
#include "tests/cli/report/scaling_result.h"
#include "tests/support/text_files.h"
#ifndef _WIN32
#include "tests/support/german_locale.h"
#include "tests/support/program_harness.h"
#endif

namespace orv::cli {
namespace {

using json = nlohmann::json;

// A run of `runs` timed runs as RunCommand records it, each with its speed.
BenchmarkResult TimedRuns(KernelId kernel, const std::vector<double>& speeds, int passes = 10) {
  // The fields set here are those the later tests read back or see printed: the version, the
  // processor, the kernel, 15 threads and the passes. The machine gets just its brand and its
  // allowed processors, so a test that needs a clock, core kinds or one-core runs must add them
  // itself.
  BenchmarkResult r;
  r.context.command = "run";
  r.context.version = "0.53";
  r.context.processor = "A processor, with a comma";
  r.context.kernel = kernel;
  r.context.threads = 15;
  r.context.passes = passes;
  r.context.usedProcessors = 15;
  r.context.availableProcessors = 15;
  // What every result's machine holds whatever the system tells.
  r.context.machine.brand = r.context.processor;
  r.context.machine.processorsAllowed = 15;
  // One record is made for each speed given, in the order given, so the run numbers in the tables
  // and the order of the speeds read back follow the caller's list.
  for (double speed : speeds) {
    RunRecord run;
    run.threads = 15;
    // The count needs more than 32 bits; the literal's u suffix makes it unsigned and lets the
    // language choose a type wide enough to hold it.
    run.iterations = 9989240250u;
    // The speed is in million iterations a second, so iterations over speed gives microseconds and
    // the factor 1000 makes them nanoseconds: 9989240250 at speed 125 gives 79913922000 ns, or
    // 79.913922 s. The cast cuts off any fraction of a nanosecond.
    run.nanoseconds = static_cast<int64_t>(9989240250.0 / speed * 1000);
    run.speed = speed;
    r.runs.push_back(run);
  }
  return r;
}

// The text handed to the reader comes from the same ResultJson the JSON tests check, so writer and
// reader are tested against each other. dump() without an argument writes compact JSON.
std::string Text(const BenchmarkResult& r) { return ResultJson(r).dump(); }

// Reads a result that is expected to be good. A refusal fails the test and prints the reader's
// reason, but EXPECT_TRUE does not stop it: the caller goes on with a default StoredResult, and
// its own checks then fail too. Tests of refusals call ReadStoredResult directly.
StoredResult ReadBack(const std::string& text, const std::string& file = "r.json") {
  std::string error;
  const std::optional<StoredResult> read = ReadStoredResult(text, file, error);
  EXPECT_TRUE(read) << error;
  return read.value_or(StoredResult{});
}

// Round trips for run, stress and scaling, whose speeds sit in different places in the JSON. The
// reader must bring them to one shape, a list of speeds with the threads and the passes behind
// each speed, since the comparison works on that shape.
TEST(CompareReading, WhatEachCommandWritesIsReadBack) {
  // A run: its runs' speeds, its passes a speed.
  const std::string written = Text(TimedRuns(KernelId::Avx2, {100, 110, 105}));
  const StoredResult run = ReadBack(written);
  EXPECT_EQ(run.command, "run");
  EXPECT_EQ(run.kernel, "avx2");
  EXPECT_EQ(run.version, "0.53");
  EXPECT_EQ(run.threads, 15);
  // A timed run covers several passes, so this is the fixture's 10; the stress and scaling results
  // below give 1, as each of their speeds is that of a single pass.
  EXPECT_EQ(run.passesPerSpeed, 10);
  EXPECT_TRUE(run.valid);
  EXPECT_EQ(run.speeds, (std::vector<double>{100, 110, 105}));
  EXPECT_TRUE(run.oneCoreSpeeds.empty());
  // A machine that tells no more than its brand and affinity mask, and a
  // result written before results had a machine object (the brand and the
  // processors the run could use): the same line.
  EXPECT_EQ(run.machine, "A processor, with a comma, 15 logical processors");
  // The result is parsed, cut and dumped again, so the other keys stay as the writer left them.
  // Without the machine object the reader has to build the line from the processor's name and the
  // processor count stored elsewhere in the result.
  json older = json::parse(written);
  older.erase("machine");
  EXPECT_EQ(ReadBack(older.dump()).machine, "A processor, with a comma, 15 logical processors");

  // A stress test: its complete passes, one pass a speed.
  BenchmarkResult stress;
  stress.context.command = "stress";
  stress.context.version = "0.53";
  stress.context.processor = "p";
  stress.context.kernel = KernelId::SixLane;
  stress.context.threads = 4;
  // These passes set nothing but their speed and keep the record's defaults for the rest, which is
  // enough for them to be read back as complete.
  for (double speed : {10.0, 12.0}) {
    RunRecord pass;
    pass.speed = speed;
    stress.runs.push_back(pass);
  }
  // An unfinished pass after the two complete ones. It must add nothing to the speeds read back:
  // counted as a zero it would pull the median of 10 and 12 from 11 down to 10.
  stress.runs.push_back(RunRecord{});
  stress.runs.back().complete = false;  // unfinished: no speed
  const StoredResult passes = ReadBack(Text(stress));
  EXPECT_EQ(passes.command, "stress");
  EXPECT_EQ(passes.threads, 4);
  EXPECT_EQ(passes.passesPerSpeed, 1);
  EXPECT_EQ(passes.speeds, (std::vector<double>{10, 12}));
  // And as format 1 wrote it, its speeds in an object: the same.
  json formatOne = json::parse(Text(stress));
  // The flat keys are removed before the nested object goes in, so that the document carries its
  // summary in the older place alone. The speeds of the passes themselves are left where they
  // were.
  for (const char* key : {"median_million_iterations_per_second", "min_million_iterations_per_second",
                          "max_million_iterations_per_second"}) {
    formatOne.erase(key);
  }
  formatOne["format"] = 1;
  formatOne["million_iterations_per_second"] = {{"min", 10.0}, {"median", 11.0}, {"max", 12.0}};
  EXPECT_EQ(ReadBack(formatOne.dump()).speeds, passes.speeds);

  // A scaling measurement: the passes at its most threads.
  const BenchmarkResult scaling =
      test_scaling::Result(KernelId::Pair, "p", 3, {{1, {1, 2, 3}}, {2, {4, 5, 6}}, {4, {7, 8, 9}}});
  // Of the rows for 1, 2 and 4 threads the last is taken whole: 7, 8, 9. The rows at fewer threads
  // leave no trace in the speeds compared.
  const StoredResult most = ReadBack(Text(scaling));
  EXPECT_EQ(most.command, "scaling");
  EXPECT_EQ(most.threads, 4);
  EXPECT_EQ(most.passesPerSpeed, 1);
  EXPECT_EQ(most.speeds, (std::vector<double>{7, 8, 9}));

  // Their speeds are of passes, and told so.
  const std::string text = ComparisonText({passes, most}, {CompareResults(passes, most)}, "0.53");
  // Variation: 10, 12: sd sqrt(2) over the mean 11; 7, 8, 9: sd 1 over 8.
  EXPECT_NE(text.find("   speeds:    2 passes: median 11.0, min 10.0, max 12.0, variation 12.9 %\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("   speeds:    3 passes: median 8.0, min 7.0, max 9.0, variation 12.5 %\n"), std::string::npos)
      << text;
}

// Builds the machine's line from keys put in by hand, so that it covers facts TimedRuns does not
// set: a share of the processors, SMT, clocks, a virtual machine and the system's release.
TEST(CompareReading, MachineAndOneCoreWhereTheResultHasThem) {
  json j = json::parse(Text(TimedRuns(KernelId::Avx512, {100, 101, 102})));
  // The assignment replaces the whole machine object. Allowed below online gives "15 of 16", false
  // for smt gives "SMT off", 3312.4 is rounded to 3312, and the two null keys leave no words
  // behind.
  j["machine"] = {{"brand", "AMD EPYC 9B45"},
                  {"processors_online", 16},
                  {"processors_allowed", 15},
                  {"smt", false},
                  {"base_mhz", nullptr},
                  {"max_mhz", 3700.0},
                  {"governor", nullptr},  // absent: left out
                  {"virtual_machine", true},
                  {"measured_mhz_before", 3312.4},
                  {"os_release", "6.1.0"}};
  j["one_core"] = {{"threads", 1}, {"runs", {{{"million_iterations_per_second", 5000.0}},
                                             {{"million_iterations_per_second", 5100.0}}}}};
  const StoredResult r = ReadBack(j.dump());
  EXPECT_EQ(r.machine,
            "AMD EPYC 9B45, 15 of 16 logical processors, SMT off, max 3700 MHz, measured 3312 MHz, virtual machine, "
            "Linux 6.1.0");
  EXPECT_EQ(r.oneCoreSpeeds, (std::vector<double>{5000, 5100}));
  // A result of another system says which; one without "os" is Linux's.
  json windows = j;
  // Changing the system's name and release must change the end of the line and nothing before it.
  windows["machine"]["os"] = "Windows";
  windows["machine"]["os_release"] = "10.0.19045";
  EXPECT_EQ(ReadBack(windows.dump()).machine,
            "AMD EPYC 9B45, 15 of 16 logical processors, SMT off, max 3700 MHz, measured 3312 MHz, virtual machine, "
            "Windows 10.0.19045");

  // A one_core of null is none; so are machine keys of another type.
  j["one_core"] = nullptr;
  // With no processors_allowed the line falls back on the online count alone. The strings given
  // for smt and max_mhz are passed over as if absent; a wrong type in these descriptive keys does
  // not make the result unreadable, unlike one in "format" or "passes" below.
  j["machine"] = {{"brand", "B"}, {"processors_online", 8}, {"smt", "yes"}, {"max_mhz", "fast"}};
  const StoredResult plain = ReadBack(j.dump());
  EXPECT_EQ(plain.machine, "B, 8 logical processors");
  EXPECT_TRUE(plain.oneCoreSpeeds.empty());
}

// Each refusal is checked by its whole message, because the wording tells the user what to do with
// the file. A case changes one thing in a good result, or is a short document written by hand, so
// that the message can be traced to a single cause.
TEST(CompareReading, RefusesWhatItCannotCompare) {
  const json good = json::parse(Text(TimedRuns(KernelId::Avx2, {100, 110, 105})));
  // Both helpers hold the good result by reference but change a copy, so one case cannot spoil the
  // next.
  const auto with = [&good](const char* key, const json& value) {
    json j = good;
    j[key] = value;
    return j.dump();
  };
  const auto without = [&good](const char* key) {
    json j = good;
    j.erase(key);
    return j.dump();
  };
  // The bad speed sits in the second of three runs, with good ones on both sides: the reader must
  // look at each speed, not just at the first.
  json zero = good;
  zero["runs"][1]["million_iterations_per_second"] = 0;
  // 1e308 and 1e-300 are finite doubles above zero, so they pass as JSON numbers and as positive
  // speeds, and fall to the plausible range alone. 1e400 fits no double, which is why its case
  // below is written as raw text instead of being made from a json value.
  json huge = good;
  huge["runs"][1]["million_iterations_per_second"] = 1e308;
  json tiny = good;
  tiny["runs"][1]["million_iterations_per_second"] = 1e-300;
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "not JSON: line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', "
           "'{', or a literal"},
      {"speed: 100", "not JSON: line 1, column 1: syntax error while parsing value - invalid literal; last read: 's'"},
      {"[1, 2]", "not an orvmark result (no \"program\": \"orvmark\" or \"orvmark-mpi\")"},
      {R"({"program": "hyperfine", "results": []})",
       "not an orvmark result (no \"program\": \"orvmark\" or \"orvmark-mpi\")"},
      // Today's results before the format key, and one of a format to come.
      {without("format"),
       "a result without \"format\", written before results had one; this orvmark reads formats 1 and 2"},
      {with("format", 3), "a result of format 3; this orvmark reads formats 1 and 2"},
      {with("format", 0), "a result of format 0; this orvmark reads formats 1 and 2"},
      {with("format", "1"), "\"format\" is not a whole number"},
      {with("command", "compare"), "a comparison (orvmark compare --json), not a result"},
      {with("command", "info"), "a result of the command \"info\", which compare does not read"},
      {without("kernel"), "no \"kernel\""},
      {with("runs", json::object()), "\"runs\" is not an array"},
      {with("runs", json::array()), "no speed measured in full"},
      {zero.dump(), "\"runs\" holds a speed that is not a number above 0"},
      // A number no double holds, and speeds no measurement gives.
      {R"({"program": "orvmark", "format": 1, "runs": [{"million_iterations_per_second": 1e400}]})",
       "a number beyond the range of a double: '1e400'"},
      {huge.dump(), "\"runs\" holds a speed of 1e+308 million iterations per second, outside any plausible (1e-06 "
                    "to 1e+09)"},
      {tiny.dump(), "\"runs\" holds a speed of 1e-300 million iterations per second, outside any plausible (1e-06 "
                    "to 1e+09)"},
      {with("passes", -1), "\"passes\" is not a whole number"},
      {with("valid", 1), "\"valid\" is not true or false"},
      {R"({"program": "orvmark", "format": 1, "command": "scaling", "version": "0.53", "kernel": "pair",
          "processor": "p", "valid": true, "rows": []})",
       "no thread count measured in full (\"rows\" is empty)"},
      {R"({"program": "orvmark", "format": 1, "command": "stress", "version": "0.53", "kernel": "pair",
          "processor": "p", "valid": true, "threads": 2, "pass_speeds": []})",
       "no speed measured in full"},
  };
  // The document is added to both failure messages, as the table has no names for its cases.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadStoredResult(c.text, "r.json", error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// orvmark-mpi run's result as docs/result-format.md has it, cut to what
// compare reads: the cluster's runs, and each rank's own result (rank 1 on
// another host, with another brand).
json ClusterResult(const std::vector<double>& speeds) {
  // Threads, kernel, processor and machine are given in the ranks and not at the top, so the
  // reader has to gather them from there; the runs and the passes belong to the cluster as a
  // whole.
  json runs = json::array();
  for (double speed : speeds) runs.push_back({{"million_iterations_per_second", speed}});
  json ranks = json::array();
  // The list is in order of slowness, not of rank: rank 1, the one with the other brand and host,
  // comes first. This fixes the order in which the brands must be named later. Ranks 0 and 2 share
  // host n1, so three ranks make two hosts.
  for (int rank : {1, 0, 2}) {
    const std::string brand = rank == 1 ? "CPU B" : "CPU A";
    ranks.push_back({{"rank", rank}, {"host", rank == 1 ? "n2" : "n1"}, {"program", "orvmark"}, {"format", 2},
                     {"version", "0.53"}, {"processor", brand}, {"command", "run"}, {"kernel", "avx2"},
                     {"machine", {{"brand", brand}, {"processors_allowed", 4}, {"measured_mhz_before", 3000.0}}},
                     {"threads", 4}, {"passes", 2}, {"valid", true}});
  }
  return {{"program", "orvmark-mpi"}, {"format", 2},  {"version", "0.53"}, {"command", "run"},
          {"ranks", 3},               {"passes", 2},  {"valid", true},     {"runs", runs},
          {"ranks_slowest_first", ranks}};
}

// A cluster is read as one result: its speeds are those of the whole, while threads and machines
// are put together from the ranks. It can then be compared with a single machine by the same code,
// with a warning that the two are not alike.
TEST(CompareReading, OrvmarkMpiRunsAreTheClustersFigures) {
  const StoredResult cluster = ReadBack(ClusterResult({300, 310, 305}).dump(), "cluster.json");
  EXPECT_EQ(cluster.program, "orvmark-mpi");
  EXPECT_EQ(cluster.command, "run");
  EXPECT_EQ(cluster.ranks, 3);
  // Three ranks of 4 threads make 12; the document holds no such sum.
  EXPECT_EQ(cluster.threads, 12);  // every rank's four
  EXPECT_EQ(cluster.passesPerSpeed, 2);
  EXPECT_EQ(cluster.kernel, "avx2");
  EXPECT_EQ(cluster.processor, "CPU B + CPU A");  // slowest first, each brand once
  // Equal machines are told once, so CPU A appears a single time for ranks 0 and 2. The clock
  // stays inside each machine's part, since one figure for the cluster would mean nothing.
  EXPECT_EQ(cluster.machine, "3 ranks on 2 hosts: CPU B, 4 logical processors, measured 3000 MHz; CPU A, 4 logical "
                             "processors, measured 3000 MHz");
  EXPECT_EQ(cluster.speeds, (std::vector<double>{300, 310, 305}));
  EXPECT_FALSE(cluster.MeasuredMhz());  // each rank has its own

  // Format 1 had no format of its own: its ranks' tells it.
  json formatOne = ClusterResult({300, 310, 305});
  // The top key goes and the ranks get format 1, which leaves the ranks as the one place that can
  // tell the format.
  formatOne.erase("format");
  for (json& rank : formatOne["ranks_slowest_first"]) rank["format"] = 1;
  EXPECT_EQ(ReadBack(formatOne.dump()).speeds, cluster.speeds);

  // Against one machine: the speeds compared as any run's, and a warning.
  const StoredResult one = ReadBack(Text(TimedRuns(KernelId::Avx2, {100, 110, 105}, 2)), "one.json");
  // The single machine was made with 2 passes, the avx2 kernel and the same version as the
  // cluster. The warnings are compared as a whole list, so this proves that the cluster warning
  // stands alone.
  const Comparison against = CompareResults(one, cluster);
  EXPECT_EQ(against.warnings, std::vector<std::string>{"a cluster of 3 ranks here, one machine in the first: the ratio "
                                                 "compares them too"});
  // The median of 300, 310, 305 is 305 and that of 100, 110, 105 is 105, which makes a ratio of
  // about 2.905. Medians do not depend on the order of the runs.
  EXPECT_NEAR(against.allCores.medianRatio, 305.0 / 105, 1e-12);
  const std::string text = ComparisonText({one, cluster}, {against}, "0.53");
  EXPECT_NE(text.find("   measured:  orvmark-mpi 0.53 run, avx2 kernel, 3 ranks of 12 threads, 2 passes a speed\n"),
            std::string::npos)
      << text;

  // What it cannot compare, refused with the reason.
  json stress = ClusterResult({1});
  // The stress case keeps its format, so it is refused for its command. The other two lose the
  // format at the top: one has no ranks to ask instead, the other has ranks that do not tell it
  // either. Both must end in the message a single machine's result gets.
  stress["command"] = "stress";
  json none = ClusterResult({1});
  none.erase("format");
  none["ranks_slowest_first"] = json::array();
  json noFormat = ClusterResult({1});
  noFormat.erase("format");
  for (json& rank : noFormat["ranks_slowest_first"]) rank.erase("format");
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {stress.dump(), "an orvmark-mpi result of the command \"stress\": compare reads orvmark-mpi run's, whose speeds "
                      "are the cluster's"},
      {none.dump(), "a result without \"format\", written before results had one; this orvmark reads formats 1 and 2"},
      {noFormat.dump(),
       "a result without \"format\", written before results had one; this orvmark reads formats 1 and 2"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadStoredResult(c.text, "r.json", error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// A run with the clocks measured before and after it.
StoredResult ClockedRun(const std::vector<double>& speeds, double before, double after) {
  // The two clocks are put into the machine object the writer made, not in place of it, so the
  // brand and the processors stay as they were and just the clocks differ between cases.
  json j = json::parse(Text(TimedRuns(KernelId::Avx2, speeds)));
  j["machine"]["measured_mhz_before"] = before;
  j["machine"]["measured_mhz_after"] = after;
  return ReadBack(j.dump());
}

// Notes are weaker than warnings: they point to a clock or a spread that may explain a difference
// in speed. Both have a threshold, so the cases lie on either side of it.
TEST(Compare, NotesTheClocksAndTheSpreadsWhereTheyDiffer) {
  // Speeds of a variation of 1.0 % each: 99, 100, 101 has sd 1 over the mean 100.
  const StoredResult first = ClockedRun({99, 100, 101}, 3600, 3700);  // mean 3650
  // The first case doubles the speeds but keeps the variation, sd 2 over 200 being 1.0 %, and its
  // clock is 3668.25 over 3650, or 1.005. No note may follow: a faster machine is not in itself
  // worth one. In the second, 3504 over 3650 is 0.96, the 4.0 % in the text.
  const struct {
    const char* what;
    StoredResult other;
    std::vector<std::string> notes;
  } cases[] = {
      {"clocks 0.5 % apart, the spreads alike", ClockedRun({198, 200, 202}, 3668.25, 3668.25), {}},
      {"clocks 4 % apart: 3504 against 3650",
       ClockedRun({99, 100, 101}, 3504, 3504),
       {"the clocks measured differ by 4.0 %: 3,504 MHz here, 3,650 MHz in the first (the mean of before and "
        "after); the speed moves with the clock"}},
      // 90, 100, 110: sd 10 over 100, ten times the first's.
      {"a spread ten times the first's",
       ClockedRun({90, 100, 110}, 3650, 3650),
       {"the spreads differ: variation 10.0 % here, 1.0 % in the first; speeds that scatter were taken on a machine "
        "busy with something else, or with a clock that changed"}},
  };
  // The complete list of notes is compared, so a case that expects one also proves that the other
  // kind stayed silent.
  for (const auto& c : cases) EXPECT_EQ(CompareResults(first, c.other).notes, c.notes) << c.what;

  // Below the least noted, twice the other's is no note: 0.2 % against 0.1 %.
  EXPECT_TRUE(CompareResults(ClockedRun({999, 1000, 1001}, 3650, 3650), ClockedRun({998, 1000, 1002}, 3650, 3650))
                  .notes.empty());

  // Each side's clock told, and the note under the test.
  const StoredResult slower = ClockedRun({99, 100, 101}, 3504, 3504);
  // The report shows the clocks before and after as measured, 3,600 and 3,700; their mean of 3,650
  // is used for the note.
  const std::string text = ComparisonText({first, slower}, {CompareResults(first, slower)}, "0.53");
  EXPECT_NE(text.find("   speeds:    3 runs: median 100.0, min 99.0, max 101.0, variation 1.0 %\n"
                      "   clock:     3,600 MHz measured before the runs, 3,700 MHz after\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   clock:     3,504 MHz measured before the runs, 3,504 MHz after\n"), std::string::npos) << text;
  // Three runs a side can be ordered in 20 ways, so the smallest two-sided p is 2/20 = 0.1, above
  // 0.05. The report says so, lest "no significant difference" be taken as proof that the two are
  // equal. The note must follow straight after the test.
  EXPECT_NE(text.find("no significant difference (3 and 3 runs cannot show one: the smallest p they give is 0.1)\n"
                      "   note:      the clocks measured differ by 4.0 %"),
            std::string::npos)
      << text;
}

// Warnings name what else differs besides the machine. Each pair here differs in one such respect,
// and the list is compared whole, so a warning too many fails as well as one missing. The avx2
// result's other speeds must not cause a warning.
TEST(Compare, WarningsWhereKernelWorkloadOrVersionDiffer) {
  const StoredResult first = ReadBack(Text(TimedRuns(KernelId::Avx512, {100, 101, 102})));
  const StoredResult same = ReadBack(Text(TimedRuns(KernelId::Avx512, {100, 101, 102})));
  const StoredResult otherKernel = ReadBack(Text(TimedRuns(KernelId::Avx2, {80, 81, 82})));
  const StoredResult otherWorkload = ReadBack(Text(TimedRuns(KernelId::Avx512, {100, 101, 102}, 2)));
  EXPECT_TRUE(CompareResults(first, same).warnings.empty());
  EXPECT_EQ(CompareResults(first, otherKernel).warnings,
            std::vector<std::string>{"the avx2 kernel here, the avx512 kernel in the first: the ratio compares the "
                                     "kernels too"});
  EXPECT_EQ(CompareResults(first, otherWorkload).warnings,
            std::vector<std::string>{"2 passes a speed here, 10 in the first: the workloads differ"});
  // The version is changed on a copy of the result after reading, which keeps the rest equal to
  // the first: 0.53.1 against 0.53.
  StoredResult otherVersion = same;
  otherVersion.version = first.version + ".1";
  EXPECT_EQ(CompareResults(first, otherVersion).warnings,
            std::vector<std::string>{"written by version " + first.version + ".1 here, " + first.version +
                                     " in the first: a version may divide the work otherwise, and the ratio "
                                     "compares the versions too"});
}

// Speeds worked by hand (comparison_statistics_test.cpp): 16 times, U = 16,
// p = 2/70, the interval from 2 to 128 at 68/70.
std::vector<StoredResult> HandWorked() {
  // The first two have medians 3 and 48, and each speed of b lies above each of a. That gives the
  // largest U, 4 x 4 = 16, and the smallest p for 4 and 4 runs: 70 orders are possible and 2 are
  // as extreme as this one. The third has too few runs for a test.
  std::vector<StoredResult> results = {ReadBack(Text(TimedRuns(KernelId::Avx512, {1, 2, 4, 8})), "a.json"),
                                     ReadBack(Text(TimedRuns(KernelId::Avx2, {16, 32, 64, 128})), "b.json"),
                                     ReadBack(Text(TimedRuns(KernelId::Avx512, {3, 5})), "c.json")};
  // Marked invalid after reading, so that its warning and the "valid" cell can be checked while
  // its speeds stay usable.
  results[2].valid = false;
  return results;
}

// The first result is the base and gets no comparison, so the list is one shorter than the
// results: comparison i belongs to result i + 1. The report, JSON, CSV and Markdown functions are
// given both lists in this form.
std::vector<Comparison> Against(const std::vector<StoredResult>& results) {
  std::vector<Comparison> comparisons;
  for (size_t i = 1; i < results.size(); ++i) comparisons.push_back(CompareResults(results[0], results[i]));
  return comparisons;
}

// The full text is compared, so the order of the lines, the alignment and the blank lines between
// results are part of the check.
TEST(Compare, ReportTellsRatioIntervalAndTest) {
  const std::vector<StoredResult> results = HandWorked();
  // The ratio is not the ratio of the medians. For c against a the eight ratios of one speed to
  // another have 1.25 and 1.5 in the middle, and their geometric mean is 1.369, while the medians
  // give 4/3 = 1.333. For b the middle of 2 to 128 is 16 both ways. The interval's ends are the
  // outermost ratios, 16/8 = 2 and 128/1 = 128.
  EXPECT_EQ(ComparisonText(results, Against(results), "0.53"),
            "orvmark 0.53 compare: speeds in million iterations per second, each result against the first\n"
            "\n"
            "1  a.json\n"
            "   machine:   A processor, with a comma, 15 logical processors\n"
            "   measured:  orvmark 0.53 run, avx512 kernel, 15 threads, 10 passes a speed\n"
            "   speeds:    4 runs: median 3.0, min 1.0, max 8.0, variation 82.6 %\n"
            "\n"
            "2  b.json\n"
            "   machine:   A processor, with a comma, 15 logical processors\n"
            "   measured:  orvmark 0.53 run, avx2 kernel, 15 threads, 10 passes a speed\n"
            "   speeds:    4 runs: median 48.0, min 16.0, max 128.0, variation 82.6 %\n"
            "   warning:   the avx2 kernel here, the avx512 kernel in the first: the ratio compares the kernels too\n"
            "   ratio:     16.000 of the first (medians 16.000), 95 % interval 2.000 to 128.000 (confidence 97.1 %, "
            "the nearest above 95 % that 4 and 4 runs give)\n"
            "   test:      Mann-Whitney U = 16, p = 0.029 (exact): a significant difference\n"
            "\n"
            "3  c.json\n"
            "   machine:   A processor, with a comma, 15 logical processors\n"
            "   measured:  orvmark 0.53 run, avx512 kernel, 15 threads, 10 passes a speed\n"
            "   speeds:    2 runs: median 4.0, min 3.0, max 5.0, variation 35.4 %\n"
            "   warning:   wrong counts: its speeds are no benchmark figure\n"
            "   ratio:     1.369 of the first (medians 1.333), no 95 % interval from 4 and 2 runs (more are needed)\n"
            "   test:      the test needs more runs: at least 3 a side, here 4 and 2\n"
            // sd sqrt(2) over 4 against sd sqrt(28.75 / 3) over 3.75: more than twice.
            "   note:      the spreads differ: variation 35.4 % here, 82.6 % in the first; speeds that scatter were "
            "taken on a machine busy with something else, or with a clock that changed\n");

  // Three runs a side can never reach 0.05: said so.
  const StoredResult three = ReadBack(Text(TimedRuns(KernelId::Avx512, {1, 2, 3})));
  // As far apart as three against three can be: U = 3 x 3 = 9 and still p = 2/20 = 0.1.
  const StoredResult faster = ReadBack(Text(TimedRuns(KernelId::Avx512, {4, 5, 6})));
  const std::string text = ComparisonText({three, faster}, {CompareResults(three, faster)}, "0.53");
  EXPECT_NE(text.find("   test:      Mann-Whitney U = 9, p = 0.1 (exact): no significant difference (3 and 3 runs "
                      "cannot show one: the smallest p they give is 0.1)\n"),
            std::string::npos)
      << text;
}

// The one-core runs are compared on their own, apart from the runs on many processors, and just
// where both results have them.
TEST(Compare, OneCoreWhereBothHaveIt) {
  // Adds one-core runs to a result by way of its JSON, so the reader is part of the path tested.
  // The speeds on many processors are kept nearly alike below, so a ratio of 16 can come from the
  // one-core runs alone.
  const auto withOneCore = [](const std::vector<double>& all, const std::vector<double>& one) {
    json j = json::parse(Text(TimedRuns(KernelId::Avx512, all)));
    json runs = json::array();
    for (double speed : one) runs.push_back({{"million_iterations_per_second", speed}});
    j["one_core"] = {{"threads", 1}, {"runs", runs}};
    return ReadBack(j.dump());
  };
  // One core: 4 against 4, every b above every a, the ratios 2^1 ... 2^7.
  const StoredResult first = withOneCore({100, 101, 102}, {1, 2, 4, 8});
  const StoredResult second = withOneCore({100, 101, 103}, {16, 32, 64, 128});
  const StoredResult none = ReadBack(Text(TimedRuns(KernelId::Avx512, {100, 101, 103})));
  const Comparison c = CompareResults(first, second);
  ASSERT_TRUE(c.oneCore);
  EXPECT_DOUBLE_EQ(c.oneCore->ratio.ratio, 16);
  ASSERT_TRUE(c.oneCore->test);
  EXPECT_NEAR(c.oneCore->test->p, 2.0 / 70, 1e-12);
  // The missing side is tried both ways round: neither the first nor the second result may be
  // taken for granted as having one-core runs.
  EXPECT_FALSE(CompareResults(first, none).oneCore);
  EXPECT_FALSE(CompareResults(none, first).oneCore);
  const std::string text = ComparisonText({first, second}, {c}, "0.53");
  EXPECT_NE(text.find("   one core:  4 runs: median 48.0, min 16.0, max 128.0, variation 82.6 %\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("   one core:  ratio 16.000, 95 % interval 2.000 to 128.000 (confidence 97.1 %, the nearest "
                      "above 95 % that 4 and 4 runs give)\n"
                      "              Mann-Whitney U = 16, p = 0.029 (exact): a significant difference\n"),
            std::string::npos)
      << text;
}

// The same three results in the forms meant for programs and for pasting. What the text report
// says in words, such as too few runs, becomes null in JSON and an empty cell in a table.
TEST(Compare, JsonCsvAndMarkdown) {
  const std::vector<StoredResult> results = HandWorked();
  const std::vector<Comparison> comparisons = Against(results);
  const nlohmann::ordered_json j = ComparisonJson(results, comparisons, "0.53");
  EXPECT_EQ(j["program"], "orvmark");
  EXPECT_EQ(j["format"], 2);
  EXPECT_EQ(j["command"], "compare");
  ASSERT_EQ(j["results"].size(), 3u);
  // The base has null here and not a comparison with itself at ratio 1, so a reader of the JSON
  // must check for null before taking a key from it.
  EXPECT_TRUE(j["results"][0]["against_first"].is_null());
  const auto& second = j["results"][1];
  EXPECT_EQ(second["file"], "b.json");
  EXPECT_EQ(second["speeds"], (std::vector<double>{16, 32, 64, 128}));
  EXPECT_EQ(second["median_million_iterations_per_second"], 48.0);
  const auto& against = second["against_first"];
  EXPECT_DOUBLE_EQ(against["ratio"].get<double>(), 16);
  EXPECT_DOUBLE_EQ(against["ratio_low"].get<double>(), 2);
  EXPECT_DOUBLE_EQ(against["ratio_high"].get<double>(), 128);
  EXPECT_NEAR(against["interval_confidence"].get<double>(), 68.0 / 70, 1e-12);
  EXPECT_EQ(against["u"], 16.0);
  EXPECT_NEAR(against["p_value"].get<double>(), 2.0 / 70, 1e-12);
  EXPECT_EQ(against["method"], "exact");
  EXPECT_EQ(against["significant"], true);
  EXPECT_TRUE(against["one_core"].is_null());
  EXPECT_EQ(against["warnings"].size(), 1u);
  // With 4 and 2 runs there is no test and no interval. "significant" is then null and not false:
  // false would claim that a test was made and found nothing.
  const auto& few = j["results"][2]["against_first"];
  EXPECT_TRUE(few["p_value"].is_null());
  EXPECT_TRUE(few["significant"].is_null());
  EXPECT_TRUE(few["ratio_low"].is_null());
  EXPECT_EQ(j["results"][2]["valid"], false);

  const std::string csv = ComparisonCsv(results, comparisons);
  const std::vector<std::string> lines = test_text::Lines(csv);
  // The header and one line for each of three results. None of the cells here holds a line break,
  // so splitting at line ends gives whole rows.
  ASSERT_EQ(lines.size(), 4u) << csv;
  EXPECT_EQ(lines[0],
            "result,file,machine,command,kernel,threads,passes_per_speed,valid,runs,"
            "median_million_iterations_per_second,min_million_iterations_per_second,"
            "max_million_iterations_per_second,ratio,median_ratio,ratio_low,ratio_high,p_value,method,significant,"
            "one_core_median_million_iterations_per_second,one_core_ratio,one_core_p_value,variation_percent,measured_mhz");
  // The variation of 1, 2, 4, 8 (and of 16 times them): sd sqrt(28.75 / 3) = 3.0957 over 3.75; no clock.
  EXPECT_EQ(lines[1], "1,a.json,\"A processor, with a comma, 15 logical processors\",run,avx512,15,10,true,4,3.000,"
                      "1.000,8.000,,,,,,,,,,,82.55,");
  // Ratios and p have five decimals, speeds three: 2/70 is written 0.02857 here and 0.029 in the
  // Markdown. The three one-core cells and the clock at the end are left empty, which keeps the
  // columns in place.
  EXPECT_EQ(lines[2], "2,b.json,\"A processor, with a comma, 15 logical processors\",run,avx2,15,10,true,4,48.000,"
                      "16.000,128.000,16.00000,16.00000,2.00000,128.00000,0.02857,exact,true,,,,82.55,");

  const std::string markdown = ComparisonMarkdown(results, comparisons, "0.53");
  // The base row shows ratio 1, two empty cells and "(the first)". The machine's comma needs no
  // quotes here, as cells are divided by bars.
  EXPECT_NE(markdown.find("\n| # | Result | Machine | Kernel | Threads | Runs | Median [M iter/s] | Ratio | "
                          "95 % interval | p | Test |\n"
                          "| ---: | --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | --- |\n"
                          "| 1 | a.json | A processor, with a comma, 15 logical processors | avx512 | 15 | 4 | 3.0 | 1 "
                          "|  |  | (the first) |\n"
                          "| 2 | b.json | A processor, with a comma, 15 logical processors | avx2 | 15 | 4 | 48.0 | "
                          "16.000 | 2.000 to 128.000 | 0.029 | significant |\n"),
            std::string::npos)
      << markdown;
  // Warnings do not fit into a row, so they follow the table as paragraphs, named by the result's
  // number and closed with a full stop.
  EXPECT_NE(markdown.find("\n\nResult 2: the avx2 kernel here, the avx512 kernel in the first: the ratio compares "
                          "the kernels too.\n"),
            std::string::npos)
      << markdown;
  EXPECT_NE(markdown.find("\n\nResult 3: wrong counts: its speeds are no benchmark figure.\n"), std::string::npos)
      << markdown;
}

// The two formats differ in what can break a row: comma, quote and line break in CSV, bar and line
// break in Markdown. One set of rows goes through both writers to show that neither escapes for
// the other.
TEST(Tables, CsvQuotingAndMarkdownEscaping) {
  Table table;
  // The first name heads the CSV column and the second the Markdown one. The false makes a column
  // of words, aligned left as "---"; a column that leaves it out is aligned right as "---:", as
  // suits numbers.
  table.columns = {{"name", "Name", false}, {"value", "Value"}};
  table.rows = {{"plain", "1.5"},
                {"with, comma", "2"},
                {"with \"quotes\"", "3"},
                {"two\nlines", "4"},
                {"a | bar", ""}};
  // A quote inside a cell is doubled and the cell put in quotes; a line break is kept inside the
  // quotes. The bar means nothing in CSV and stays bare, and the empty last cell leaves a comma at
  // the end of its line.
  EXPECT_EQ(CsvText(table),
            "name,value\n"
            "plain,1.5\n"
            "\"with, comma\",2\n"
            "\"with \"\"quotes\"\"\",3\n"
            "\"two\nlines\",4\n"
            "a | bar,\n");
  // Here the line break becomes a space, because a Markdown row must stay on one line, and the bar
  // gets a backslash. Each note is a paragraph with a blank line before it.
  EXPECT_EQ(MarkdownText("**Title**", table, {"A note.", "Another."}),
            "**Title**\n"
            "\n"
            "| Name | Value |\n"
            "| --- | ---: |\n"
            "| plain | 1.5 |\n"
            "| with, comma | 2 |\n"
            "| with \"quotes\" | 3 |\n"
            "| two lines | 4 |\n"
            "| a \\| bar |  |\n"
            "\n"
            "A note.\n"
            "\n"
            "Another.\n");
}

// The machine a run's tables are checked with: every fact told.
MachineFacts ToldMachine() {
  // The brand has a comma so that the CSV's quoting is put to use, and the other facts take values
  // that can be told apart in the text. Changing one means changing the two expected strings below
  // as well.
  MachineFacts m;
  m.brand = "A processor, with a comma";
  m.vendor = "AuthenticAMD";
  m.family = 26;
  m.model = 2;
  m.stepping = 1;
  m.microcode = "0x1000065";
  m.processorsOnline = 16;
  m.processorsAllowed = 15;
  m.smt = false;
  m.cores = 16;
  m.sockets = 1;
  m.numaNodes = 1;
  m.l1dBytes = 48 * 1024;
  m.l2Bytes = 1024 * 1024;
  m.l3Bytes = 32 * 1024 * 1024;
  m.maxMhz = 3700;
  m.governor = "performance";
  m.boost = true;
  // 47 half GiB make 23.5 GiB, which shows that a fraction is printed. The int64_t comes first so
  // that the whole product is worked out in 64 bits; as plain int it would overflow.
  m.memoryBytes = int64_t{47} * 512 * 1024 * 1024;  // 23.5 GiB
  m.osRelease = "6.1.0";
  m.virtualMachine = true;
  // The two clocks differ on purpose. The Markdown paragraph tells the 3,000 from before the runs,
  // while the CSV and the iterations per cycle use the mean, 3,100.
  m.measuredMhzBefore = 3000;
  m.measuredMhzAfter = 3200;
  m.build = {"0.53", "gcc", "12.2.0"};
  m.instructionSet = "SSE2";
  return m;
}

// The paragraph names the machine by vendor, family, model and stepping; the brand is left to the
// title line above it.
constexpr const char* ToldMachineParagraph =
    "Machine: AuthenticAMD family 26 model 2 stepping 1, microcode 0x1000065, 16 processors online, SMT off, 16 "
    "cores in 1 socket, 1 NUMA node, L1d 48 KiB, L2 1 MiB, L3 32 MiB, 23.5 GiB memory. System: Linux 6.1.0, "
    "virtual machine; orvmark 0.53 built by gcc 12.2.0. Clock: 3,000 MHz measured; max 3,700 MHz, governor "
    "performance, boost on.\n";

// The machine's cells of a CSV row after its opening quote: the short form,
// the system and the mean of the clocks measured.
constexpr const char* ToldMachineCells =
    "AuthenticAMD family 26 model 2 stepping 1, microcode 0x1000065, 16 processors online, SMT off, 16 cores in 1 "
    "socket, 1 NUMA node, L1d 48 KiB, L2 1 MiB, L3 32 MiB, 23.5 GiB memory\",\"Linux 6.1.0, virtual machine; "
    "orvmark 0.53 built by gcc 12.2.0\",3100.00,";

// Runs a result through the CSV and Markdown writers three times: a machine that tells almost
// nothing, with wrong counts; a full machine with one-core runs; and a scaling measurement. Whole
// texts are compared, so any change of wording or digits shows here.
TEST(Tables, RunAndScaling) {
  // A machine that tells nothing but its build's empty defaults, one figure.
  BenchmarkResult run = TimedRuns(KernelId::SixLane, {1500.5, 1400.25});
  // Times are set by hand to fix the digits: the CSV keeps all nine decimals, 6.657166950, and the
  // Markdown rounds to six, 6.657167.
  run.runs[0].nanoseconds = 6657166950;
  run.runs[1].nanoseconds = 7133904480;
  // One wrong sum is enough to make the run invalid: false in the CSV and INVALID in the Markdown.
  // The speed is still printed, and the other run stays valid.
  run.runs[1].wrongSums.push_back({1, 3, 10, 11});
  EXPECT_EQ(RunCsv(run),
            "processor,machine,system,measured_mhz,kernel,threads,one_core,passes,run,seconds,iterations,"
            "million_iterations_per_second,valid,kind\n"
            "\"A processor, with a comma\",unknown maker,\"Linux, release unknown; orvmark  built by  \",,six-lane,15,"
            "false,10,1,6.657166950,9989240250,1500.500,true,\n"
            "\"A processor, with a comma\",unknown maker,\"Linux, release unknown; orvmark  built by  \",,six-lane,15,"
            "false,10,2,7.133904480,9989240250,1400.250,false,\n");
  // The median of two runs is their mean, 1450.375. The spread is the range over the median,
  // 100.25 / 1450.375 = 6.91 %; the coefficient of variation is the sd 70.89 over the mean, 4.89
  // %. A single bad run brings the INVALID line for the whole result.
  EXPECT_EQ(RunMarkdown(run),
            "**orvmark 0.53**: A processor, with a comma, six-lane (SSE2) kernel, 15 threads, 10 passes of scenes "
            "7..0 a run\n"
            "\n"
            "Machine: unknown maker. System: Linux, release unknown; orvmark  built by  . Clock: not measured; no "
            "frequency driver.\n"
            "\n"
            "| Run | Threads | Time [s] | Speed [M iter/s] | Counts |\n"
            "| ---: | ---: | ---: | ---: | --- |\n"
            "| 1 | 15 | 6.657167 | 1500.500 | valid |\n"
            "| 2 | 15 | 7.133904 | 1400.250 | INVALID |\n"
            "\n"
            "Median 1450.375, min 1400.250, max 1500.500 M iterations/s; spread 6.91 %, coefficient of variation "
            "4.89 %.\n"
            "\n"
            "Iterations per cycle per processor: unknown, no clock measured.\n"
            "\n"
            "INVALID: some counts are wrong; the speed is no benchmark figure.\n");

  // Every machine fact told, and both figures: the one-core runs in rows
  // of their own after every processor's.
  BenchmarkResult both = run;
  // With the wrong sum gone both runs count as valid, and the closing line can tell the iterations
  // instead of the INVALID message.
  both.runs[1].wrongSums.clear();
  both.context.machine = ToldMachine();
  both.oneCore = {{"AMD EPYC", 0, std::vector<RunRecord>(2)}};  // the one kind of a machine whose cores are alike
  // This refers to the records inside the result, so what is set below lands there. It holds as
  // long as nothing is added to the oneCore list in between.
  std::vector<RunRecord>& oneCoreRuns = both.oneCore[0].runs;
  for (RunRecord& one : oneCoreRuns) {
    one.threads = 1;
    one.iterations = 9989240250u;
  }
  oneCoreRuns[0].nanoseconds = 99892402000;
  oneCoreRuns[0].speed = 100;
  // Speeds of 100 and 125 have the median 112.5 and a spread of 25 / 112.5 = 22.22 %. All cores
  // over one core is 1450.375 / 112.5 = 12.89.
  oneCoreRuns[1].nanoseconds = 79913922000;
  oneCoreRuns[1].speed = 125;
  // The machine's cells begin inside a quoted field, so the opening quote is added here, after the
  // processor's own cell. They are the same in each row, which lets a row be pasted elsewhere
  // without losing its machine.
  const std::string cells = std::string("\"A processor, with a comma\",\"") + ToldMachineCells;
  EXPECT_EQ(RunCsv(both),
            "processor,machine,system,measured_mhz,kernel,threads,one_core,passes,run,seconds,iterations,"
            "million_iterations_per_second,valid,kind\n" +
                cells + "six-lane,15,false,10,1,6.657166950,9989240250,1500.500,true,\n" + cells +
                "six-lane,15,false,10,2,7.133904480,9989240250,1400.250,true,\n" + cells +
                "six-lane,1,true,10,1,99.892402000,9989240250,100.000,true,AMD EPYC\n" + cells +
                "six-lane,1,true,10,2,79.913922000,9989240250,125.000,true,AMD EPYC\n");
  // Iterations per cycle: 1450.375 / 15 / 3100 and 112.5 / 1 / 3100.
  EXPECT_EQ(RunMarkdown(both),
            std::string("**orvmark 0.53**: A processor, with a comma, six-lane (SSE2) kernel, 15 threads, 10 passes "
                        "of scenes 7..0 a run; then 1 thread alone, the one-core runs\n"
                        "\n") +
                ToldMachineParagraph +
                "\n"
                "| Run | Threads | Time [s] | Speed [M iter/s] | Counts |\n"
                "| ---: | ---: | ---: | ---: | --- |\n"
                "| 1 | 15 | 6.657167 | 1500.500 | valid |\n"
                "| 2 | 15 | 7.133904 | 1400.250 | valid |\n"
                "| one-core 1 | 1 | 99.892402 | 100.000 | valid |\n"
                "| one-core 2 | 1 | 79.913922 | 125.000 | valid |\n"
                "\n"
                "All cores: median 1450.375, min 1400.250, max 1500.500 M iterations/s; spread 6.91 %, coefficient "
                "of variation 4.89 %.\n"
                "\n"
                "One core: median 112.500, min 100.000, max 125.000 M iterations/s; spread 22.22 %, coefficient of "
                "variation 15.71 %.\n"
                "\n"
                "All cores over one core: 12.89.\n"
                "\n"
                "Iterations per cycle per processor: 0.031 on all, 0.036 on one; clock measured 3,000 MHz before "
                "the runs, 3,200 MHz after.\n"
                "\n"
                "Every count valid: 9,989,239,400 iterations a run.\n");

  // The second row has an even number of speeds, so its median is the mean of the middle two, 190
  // and 200: 195. Against 100 on one thread that is a speed-up of 1.95 and, over 2 threads, an
  // efficiency of 0.975. The passes column shows the 3 given here, whatever the number of speeds
  // in a row.
  BenchmarkResult scaling =
      test_scaling::Result(KernelId::Pair, "p", 3, {{1, {100, 90, 110}}, {2, {190, 200, 170, 210}}});
  scaling.context.machine = ToldMachine();
  EXPECT_EQ(ScalingCsv(scaling),
            "processor,machine,system,measured_mhz,kernel,passes_per_count,threads,million_iterations_per_second,"
            "speed_up,efficiency\n"
            "p,\"" + std::string(ToldMachineCells) + "pair,3,1,100.000,1.0000,1.0000\n"
            "p,\"" + ToldMachineCells + "pair,3,2,195.000,1.9500,0.9750\n");
  EXPECT_EQ(ScalingMarkdown(scaling),
            "**orvmark 0.53 scaling**: p, pair (x87) kernel, one thread a processor, speed the median of 3 passes\n"
            "\n" + std::string(ToldMachineParagraph) +
            "\n"
            "| Threads | Speed [M iter/s] | Speed-up | Efficiency |\n"
            "| ---: | ---: | ---: | ---: |\n"
            "| 1 | 100.0 | 1.00 | 100.0 % |\n"
            "| 2 | 195.0 | 1.95 | 97.5 % |\n"
            "\n"
            "Every count exact.\n");
}

// A machine of two kinds, processors 0-1 performance and 2 efficient: each
// kind's one-core figure in the tables, the report and the JSON, named by
// its kind, and the share of the work each kind did; compare matches the
// kinds by their names.
BenchmarkResult TwoKindsRun(double efficientSpeed) {
  BenchmarkResult r = TimedRuns(KernelId::SixLane, {1500, 1500});
  // The efficient kind has no highest clock, so the writers must cope with a fact that one kind
  // tells and the other does not; in the JSON it becomes null.
  r.context.machine.coreKinds = {{"performance", {0, 1}, 1024, 5800.0}, {"efficient", {2}, 512, std::nullopt}};
  // 3/4 of the work on the performance cores: 3,746,... of each run's.
  r.runs[0].processorIterations = {{0, 3745965094}, {1, 3745965094}, {2, 2497310062}};
  // The three counts add up to the run's 9989240250, so the shares of the kinds make the whole:
  // 7491930188 on processors 0 and 1 is 75 %, 2497310062 on processor 2 is 25 %.
  r.runs[1].processorIterations = {{0, 3745965094}, {1, 3745965094}, {2, 2497310062}};
  // Three equal runs make median, min and max the same number, which keeps the expected texts
  // simple; the time follows from the speed as in TimedRuns.
  const auto oneCore = [](double speed) {
    std::vector<RunRecord> runs(3);
    for (RunRecord& run : runs) {
      run.threads = 1;
      run.iterations = 9989240250u;
      run.nanoseconds = static_cast<int64_t>(9989240250.0 / speed * 1000);
      run.speed = speed;
    }
    return runs;
  };
  // The processor named with each kind is one of that kind's own in the list above. The caller
  // chooses the efficient speed, so two machines can be made that differ in that figure alone.
  r.oneCore = {{"performance", 0, oneCore(125)}, {"efficient", 2, oneCore(efficientSpeed)}};
  return r;
}

// Follows one result with two kinds of core through each writer, then through the reader into the
// comparison, where the kinds must still be told apart by name.
TEST(Kinds, EachKindsFigureAndShareInTheReportsAndCompareMatchesThemByName) {
  const BenchmarkResult run = TwoKindsRun(50);
  const std::string csv = RunCsv(run);
  EXPECT_NE(csv.find(",six-lane,1,true,10,1,79.913922000,9989240250,125.000,true,performance\n"), std::string::npos)
      << csv;
  // The efficient kind's last run has number 3 and not 6: the runs are numbered anew for each
  // kind, so the number means little without the kind in the last column.
  EXPECT_NE(csv.find(",six-lane,1,true,10,3,199.784805000,9989240250,50.000,true,efficient\n"), std::string::npos)
      << csv;
  EXPECT_NE(csv.find(",six-lane,15,false,10,2,6.659493500,9989240250,1500.000,true,\n"), std::string::npos) << csv;

  const std::string markdown = RunMarkdown(run);
  // The lines are looked for one by one, as the machine's text around them is checked elsewhere.
  // "a performance" and "an efficient" show that the article follows the name.
  for (const char* line : {"kernel, 15 threads, 10 passes of scenes 7..0 a run; then 1 thread alone on each kind of "
                           "core, the one-core runs\n",
                           "| one-core 1 (performance) | 1 | 79.913922 | 125.000 | valid |\n",
                           "| one-core 3 (efficient) | 1 | 199.784805 | 50.000 | valid |\n",
                           "One core on a performance core (processor 0): median 125.000, min 125.000",
                           "One core on an efficient core (processor 2): median 50.000, min 50.000",
                           "Work by kind: performance cores 75 % (2 processors), efficient cores 25 % (1 "
                           "processor).\n"}) {
    EXPECT_NE(markdown.find(line), std::string::npos) << line << "\n" << markdown;
  }

  std::ostringstream summary;
  PrintSummary(summary, run);
  for (const char* line : {"work by kind: performance cores 75 % (2 processors), efficient cores 25 % (1 processor)\n",
                           "one core on a performance core (processor 0): median 125.000",
                           "one core on an efficient core (processor 2): median 50.000",
                           "one core: 125 M/s on a performance core, 50 M/s on an efficient core\n"}) {
    EXPECT_NE(summary.str().find(line), std::string::npos) << line << "\n" << summary.str();
  }

  const auto j = ResultJson(run);
  // The dump is compared as text, so it also fixes the order of the keys within a kind.
  EXPECT_EQ(j["machine"]["core_kinds"].dump(),
            R"([{"name":"performance","processors":[0,1],"capacity":1024,"max_mhz":5800.0},)"
            R"({"name":"efficient","processors":[2],"capacity":512,"max_mhz":null}])");
  // The first kind keeps the plain one_core key, so a reader that knows nothing of kinds still
  // finds a figure there. The rest go into a list of their own, which holds the efficient kind
  // alone here.
  EXPECT_EQ(j["one_core"]["kind"], "performance");
  EXPECT_EQ(j["one_core"]["processor"], 0);
  ASSERT_EQ(j["one_core_other_kinds"].size(), 1u);
  EXPECT_EQ(j["one_core_other_kinds"][0]["kind"], "efficient");
  EXPECT_EQ(j["one_core_other_kinds"][0]["processor"], 2);
  EXPECT_EQ(j["one_core_other_kinds"][0]["median_million_iterations_per_second"], 50.0);
  ASSERT_EQ(j["work_by_kind"].size(), 2u);
  EXPECT_EQ(j["work_by_kind"][0]["kind"], "performance");
  // Both runs are summed: 2 runs of 2 processors with 3745965094 each. The uint64_t carries the
  // product, which needs more than 32 bits.
  EXPECT_EQ(j["work_by_kind"][0]["iterations"], 2 * 2 * uint64_t{3745965094});
  EXPECT_DOUBLE_EQ(j["work_by_kind"][1]["share"].get<double>(), 2 * 2497310062.0 / (2 * 9989240250.0));

  // The same machine with efficient cores twice as fast, against the first:
  // the efficient kinds' figures compared with each other.
  std::string error;
  const std::optional<StoredResult> first = ReadStoredResult(Text(run), "a.json", error);
  ASSERT_TRUE(first) << error;
  const std::optional<StoredResult> other = ReadStoredResult(Text(TwoKindsRun(100)), "b.json", error);
  ASSERT_TRUE(other) << error;
  // The reader puts the two places of the JSON together again, one_core first and the other kinds
  // after it.
  ASSERT_EQ(first->oneCoreKinds.size(), 2u);
  EXPECT_EQ(first->oneCoreKinds[1].first, "efficient");
  EXPECT_EQ(first->oneCoreKinds[1].second, (std::vector<double>{50, 50, 50}));
  const Comparison c = CompareResults(*first, *other);
  // Matching names gives one comparison for each kind: 125 against 125 is 1, and 100 against 50 is
  // 2. The first pair shows that the change in the efficient cores does not leak into the other
  // kind's figure.
  ASSERT_EQ(c.oneCoreKinds.size(), 2u);
  EXPECT_EQ(c.oneCoreKinds[0].first, "performance");
  EXPECT_DOUBLE_EQ(c.oneCoreKinds[0].second.medianRatio, 1.0);
  EXPECT_EQ(c.oneCoreKinds[1].first, "efficient");
  EXPECT_DOUBLE_EQ(c.oneCoreKinds[1].second.medianRatio, 2.0);
  const std::string text = ComparisonText({*first, *other}, {c}, "0.56");
  EXPECT_NE(text.find("     on efficient: ratio 2.000"), std::string::npos) << text;
  // A result of one kind names none: nothing to match.
  const std::optional<StoredResult> alike = ReadStoredResult(Text(TimedRuns(KernelId::SixLane, {1500})), "c", error);
  ASSERT_TRUE(alike) << error;
  EXPECT_TRUE(CompareResults(*first, *alike).oneCoreKinds.empty());
}

// A process that has set a locale with a decimal comma (as a program that
// calls setlocale(LC_ALL, "") would under LC_ALL=de_DE.UTF-8) still writes
// '.' into its files. The locale is had, or made, the POSIX way.
#ifndef _WIN32
TEST(Tables, DecimalPointWhateverTheLocale) {
  // A locale belongs to the whole process, so this test has to put it back before it ends, or
  // later tests in the same program would print with commas. The directory gives a place for a
  // locale made for the test.
  program_harness::TestDirectory directory("orvmark-locale-test-");
  if (test_locale::Environment(directory.Root()).empty()) GTEST_SKIP() << "no de_DE.UTF-8 locale can be had";
  // The name is copied at once, since a later setlocale call may overwrite the text the pointer
  // leads to.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // If the locale cannot be set the test ends here, with nothing changed yet that would need
  // putting back.
  ASSERT_NE(std::setlocale(LC_ALL, test_locale::German), nullptr);
  // setlocale governs printf and its kin, while C++ streams take their locale from
  // std::locale::global. Both are set, so a writer is caught whichever way it prints numbers.
  std::locale::global(std::locale(test_locale::German));
  char printed[32];
  // Proves that the comma is in force. Without this the checks below would pass under a locale
  // that uses a point and show nothing. It is an EXPECT, so a failure still reaches the lines that
  // restore the locale.
  std::snprintf(printed, sizeof printed, "%.1f", 0.5);
  EXPECT_EQ(std::string(printed), "0,5") << "the locale has no decimal comma: the test shows nothing";

  EXPECT_EQ(Decimal(1234.5678, 3), "1234.568");
  EXPECT_EQ(Significant(0.000010823, 3), "1.08e-05");
  EXPECT_EQ(Significant(0.0312, 2), "0.031");
  BenchmarkResult run = TimedRuns(KernelId::SixLane, {1500.5});
  run.context.machine.measuredMhzBefore = 3312.4;
  // The tables are written while the comma is in force and checked after the old locale is back,
  // so a failed check leaves no German locale behind.
  const std::string csv = RunCsv(run);
  const std::string markdown = ScalingMarkdown(test_scaling::Result(KernelId::Pair, "p", 1, {{1, {99.5}}}));
  // The order matters: setting the classic C++ locale also sets the C one to "C", so the saved
  // name has to be restored after it.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_NE(csv.find(",1500.500,true,\n"), std::string::npos) << csv;
  // With no clock measured after the runs, the one from before stands alone in the column, written
  // with two decimals.
  EXPECT_NE(csv.find(",3312.40,six-lane,"), std::string::npos) << csv;
  EXPECT_NE(markdown.find("| 1 | 99.5 | 1.00 | 100.0 % |\n"), std::string::npos) << markdown;
}
#endif

}  // namespace
}  // namespace orv::cli
