// The scaling table and the stress run's reports.
#include <gtest/gtest.h>

#include "cli/engine/scaling_run.h"
#include "cli/host/signals.h"
#include "cli/report/chart.h"
#include "cli/report/json_report.h"
#include "cli/report/scaling_report.h"
#include "cli/report/stress_report.h"
#include "tests/cli/report/scaling_result.h"

namespace orv::cli {
namespace {

// Each row's speed is the median of its pass speeds, and the other two figures follow from it. For
// two threads, 170, 190, 200 and 210 have the middle pair 190 and 200, so 195; against 100 for one
// thread that is a speed-up of 1.95, and over two threads an efficiency of 0.975.
TEST(Scaling, RowsTableAndJson) {
  const BenchmarkResult result = test_scaling::Result(
      KernelId::SixLane, "a processor", 3, {{1, {100, 90, 110}}, {2, {190, 200, 170, 210}}, {4, {360}}});
  const std::vector<RunRecord>& rows = result.runs;
  EXPECT_DOUBLE_EQ(rows[0].speed, 100);
  EXPECT_DOUBLE_EQ(rows[1].speed, 195);
  EXPECT_DOUBLE_EQ(rows[2].speed, 360);
  EXPECT_DOUBLE_EQ(rows[1].speedUp, 1.95);
  EXPECT_DOUBLE_EQ(rows[2].speedUp, 3.6);
  EXPECT_DOUBLE_EQ(rows[0].efficiency, 1);
  EXPECT_DOUBLE_EQ(rows[1].efficiency, 0.975);
  EXPECT_DOUBLE_EQ(rows[2].efficiency, 0.9);

  // The workers' busy share of each count's passes.
  BenchmarkResult withWorkers = result;
  // In each of these rows the first number is the sum of the other three, and the third over the
  // first is the share in the table's last column: 980 of 1000 is 98.0%, 1900 of 2000 is 95.0%,
  // 3996 of 4000 is 99.9%. They go into a copy, so the JSON checks below still read a result
  // without them.
  withWorkers.runs[0].workers = {1000, 10, 980, 10};
  withWorkers.runs[1].workers = {2000, 20, 1900, 80};
  withWorkers.runs[2].workers = {4000, 0, 3996, 4};
  EXPECT_EQ(ScalingTableText(withWorkers),
            "Threads   M iterations/s   Speed-up   Efficiency   Workers busy\n"
            "--------------------------------------------------------------\n"
            "      1            100.0       1.00       100.0%          98.0%\n"
            "      2            195.0       1.95        97.5%          95.0%\n"
            "      4            360.0       3.60        90.0%          99.9%\n");

  const nlohmann::ordered_json json = ScalingJson(result);
  // The ordered JSON type keeps keys in the order they were inserted, so looking at the first one
  // pins where the program's name is written, not just that it is there.
  EXPECT_EQ(json.begin().key(), "program");
  EXPECT_EQ(json["format"], 2);
  EXPECT_EQ(json["version"], "0.53");
  EXPECT_EQ(json["processor"], "a processor");
  EXPECT_EQ(json["command"], "scaling");
  EXPECT_TRUE(json["stopped_by"].is_null());
  EXPECT_TRUE(json["mismatches"].empty());
  EXPECT_EQ(json["kernel"], "six-lane");
  // The count of processors comes from the context's threads, which the helper takes from the last
  // count, here 4.
  EXPECT_EQ(json["processors"], 4);
  // This is the number of passes asked for, 3, and not what a row holds: the row for two threads
  // carries four speeds, as checked below.
  EXPECT_EQ(json["passes_per_count"], 3);
  EXPECT_EQ(json["valid"], true);
  ASSERT_EQ(json["rows"].size(), 3u);
  EXPECT_EQ(json["rows"][1]["threads"], 2);
  EXPECT_DOUBLE_EQ(json["rows"][1]["million_iterations_per_second"].get<double>(), 195);
  EXPECT_DOUBLE_EQ(json["rows"][2]["efficiency"].get<double>(), 0.9);
  EXPECT_EQ(json["rows"][1]["pass_speeds"].size(), 4u);
}

// Builds a wrong scene with one wrong row. The scene is fixed at 4 and the row at 17, and both the
// scene's count and the row's are one too high, so callers choose only the pass and the processor
// to be blamed.
WrongScene FaultOnProcessor(int pass, int processor) {
  return {pass, 4, 471153019, 471153020, {{17, processor, 300000, 300001}}};
}

TEST(StressReport, MismatchLines) {
  // Without wrong rows the line ends after the two counts, with no semicolon or list of rows.
  EXPECT_EQ(WrongSceneText({2, 6, 8002243, 8002242, {}}), "wrong count: pass 2, scene 6: expected 8002243, got 8002242");
  EXPECT_EQ(WrongSceneText(FaultOnProcessor(3, 5)),
            "wrong count: pass 3, scene 4: expected 471153019, got 471153020; "
            "row 17 on processor 5 (expected 300000, got 300001)");
  WrongScene many{1, 0, 10, 16, {}};
  // Six rows, each one too high, account for the scene's 16 against 10. Row 0 has processor -1,
  // which the text must call unknown instead of printing the number.
  for (int r = 0; r < 6; ++r) many.rows.push_back({r, r == 0 ? -1 : 2, 0, 1});
  // The line spells out four rows and only counts the rest, so six rows leave "2 more rows".
  EXPECT_EQ(WrongSceneText(many),
            "wrong count: pass 1, scene 0: expected 10, got 16; row 0 on an unknown processor (expected 0, got 1), "
            "row 1 on processor 2 (expected 0, got 1), row 2 on processor 2 (expected 0, got 1), "
            "row 3 on processor 2 (expected 0, got 1) and 2 more rows");
  // Five rows leave a single one uncounted, which needs the singular. Looking for "1 more row"
  // alone would also match "1 more rows", hence the second check that the plural is absent.
  many.rows.pop_back();
  EXPECT_NE(WrongSceneText(many).find("(expected 0, got 1) and 1 more row"), std::string::npos) << WrongSceneText(many);
  EXPECT_EQ(WrongSceneText(many).find("more rows"), std::string::npos) << WrongSceneText(many);
}

TEST(StressReport, ProgressLineSaysTimePassesSpeedAndErrors) {
  // The time left is the duration less the time elapsed: 600 - 75 = 525 seconds, shown as 8:45.
  // The speed is rounded to one decimal, 1523.46 to 1523.5, and a single error takes the singular.
  EXPECT_EQ(StressProgressText(std::chrono::seconds(75), std::chrono::seconds(600), 12, 1523.46, 1),
            "stress 1:15 elapsed, 8:45 left | 12 passes | speed 1523.5 M iterations/s | 1 error");
  // Before the first pass ends there is no speed to show, so that part is dropped from the line
  // and not printed as 0.0.
  EXPECT_EQ(StressProgressText(std::chrono::seconds(0), std::chrono::seconds(30), 0, 0, 0),
            "stress 0:00 elapsed, 0:30 left | 0 passes | 0 errors");
  EXPECT_EQ(StressProgressText(std::chrono::seconds(9), std::chrono::seconds(30), 1, 1000, 2),
            "stress 0:09 elapsed, 0:21 left | 1 pass | speed 1000.0 M iterations/s | 2 errors");
}

// A stress run as RunStress records it: a run a pass.
BenchmarkResult StressRun(KernelId kernel, int threads, std::chrono::seconds duration) {
  // The run starts without passes and without a stop signal; callers add what their case needs.
  // The duration set here is the one asked for, while the time really spent is a separate field,
  // elapsedSeconds.
  BenchmarkResult r;
  r.context.command = "stress";
  r.context.version = "0.53";
  r.context.processor = "a processor";
  r.context.kernel = kernel;
  r.context.threads = threads;
  r.context.duration = duration;
  return r;
}

RunRecord Pass(double speed, std::vector<WrongScene> wrongScenes = {}) {
  RunRecord pass;
  // Every pass gets the same number of iterations whatever its speed, so that totals can be worked
  // out by hand: four of them make 3,995,696,100.
  pass.iterations = 998924025;
  pass.speed = speed;
  pass.wrongScenes = std::move(wrongScenes);
  return pass;
}

// Four passes, the second and the fourth with wrong scenes, and a fifth
// ended by the time after scene 4.
BenchmarkResult FaultyRun(KernelId kernel, int threads, std::chrono::seconds duration) {
  BenchmarkResult r = StressRun(kernel, threads, duration);
  // Three wrong scenes fall in two passes: scene 4 of pass 2, and scenes 4 and 6 of pass 4. The
  // last has no rows, so it counts as an error but adds nothing to the tally by processor.
  r.runs = {Pass(1500), Pass(1400, {FaultOnProcessor(2, 5)}), Pass(1600),
            Pass(1450, {FaultOnProcessor(4, 5), {4, 6, 1, 2, {}}})};
  // A second wrong row, on processor 7, in pass 4's first wrong scene. The tally by processor
  // becomes two rows for 5 and one for 7.
  r.runs[3].wrongScenes[0].rows.push_back({40, 7, 1, 2});
  RunRecord unfinished;
  // The record must be marked incomplete, or it would count as a fifth pass and its unset speed
  // would enter the minimum and the median.
  unfinished.complete = false;
  unfinished.iterations = 471153019;
  r.runs.push_back(unfinished);
  r.elapsedSeconds = 10.4;
  return r;
}

TEST(StressReport, SummaryCountsErrorsAndNamesTheProcessors) {
  // The total includes the unfinished pass: 3,995,696,100 + 471,153,019 = 4,466,849,119. The
  // speeds cover the four complete passes only, with the median halfway between 1450 and 1500, and
  // the 10.4 seconds elapsed are shown as 0:10.
  const std::string text = StressSummaryText(FaultyRun(KernelId::SixLane, 15, std::chrono::seconds(10)));
  EXPECT_EQ(text,
            "Stress test: six-lane kernel, 15 threads, 0:10 of 0:10\n"
            "Passes:      4, and 1 unfinished\n"
            "Iterations:  4,466,849,119 (471,153,019 of them in the unfinished pass)\n"
            "Errors:      3 wrong scenes in 2 passes\n"
            "Speed:       min 1400.0, median 1475.0, max 1600.0 M iterations/s\n"
            "Wrong rows:  processor 5: 2, processor 7: 1\n"
            "Result:      WRONG COUNTS\n");

  BenchmarkResult clean = StressRun(KernelId::SixLane, 15, std::chrono::seconds(10));
  clean.stopSignal = SIGINT;
  // The only pass is unfinished, so there are iterations to report but no speed, and the whole
  // total lies in that pass.
  clean.runs.push_back(RunRecord{});
  clean.runs.back().complete = false;
  clean.runs.back().iterations = 65625133;
  const std::string stopped = StressSummaryText(clean);
  EXPECT_NE(stopped.find("stopped by SIGINT"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("\nPasses:      0, and 1 unfinished\nIterations:  65,625,133 (65,625,133 of them in the "
                         "unfinished pass)\n"),
            std::string::npos)
      << stopped;
  // The same record, now complete, moves to the count of passes, and both the "unfinished" remark
  // and the bracket after the iterations go. The checks on the earlier text further down still
  // hold, as it was made before this change.
  clean.runs.front().complete = true;
  EXPECT_NE(StressSummaryText(clean).find("\nPasses:      1\nIterations:  65,625,133\n"), std::string::npos)
      << StressSummaryText(clean);
  EXPECT_NE(stopped.find("Speed:       no complete pass"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("every count exact"), std::string::npos) << stopped;
}

// A pass that took over three times the median's time (every pass is the
// same work) is said to be the process's, not the processor's.
TEST(StressReport, APassOverThreeTimesTheMediansTimeIsSaidToBeStoppedOrStarved) {
  struct Case {
    std::vector<double> speeds;
    const char* note;  // nullptr: none
  };
  // The ratio is the median speed over the slowest, and the median includes the slow pass itself.
  // 1500 / 499 is 3.006, just over the limit though printed as 3.0; with four passes the median is
  // 1525, and 1525 / 198.1 gives 7.7.
  const Case cases[] = {
      {{1500, 1600, 499}, "Slow pass:   3.0 times the median's time: the process was stopped or starved\n"},
      {{1500, 1600, 198.1, 1550}, "Slow pass:   7.7 times the median's time: the process was stopped or starved\n"},
      {{1500, 1600, 500}, nullptr},   // three times exactly: not over
      {{1500, 1600, 1400}, nullptr},  // an ordinary spread
  };
  for (const Case& c : cases) {
    BenchmarkResult r = StressRun(KernelId::Avx2, 4, std::chrono::seconds(60));
    for (double speed : c.speeds) r.runs.push_back(Pass(speed));
    const std::string text = StressSummaryText(r);
    SCOPED_TRACE(text);
    const size_t speedLine = text.find("\nSpeed:       min ");
    ASSERT_NE(speedLine, std::string::npos);
    // The match begins at the line break before "Speed", so the search for the end of that line
    // starts one character later. The note has to stand on the very next line.
    const size_t next = text.find('\n', speedLine + 1) + 1;
    if (c.note) {
      EXPECT_EQ(text.substr(next, std::string(c.note).size()), c.note);
    } else {
      EXPECT_EQ(text.find("Slow pass"), std::string::npos);
    }
  }
}

TEST(StressReport, Json) {
  // The same faulty run as in the summary test, so both reports must agree: four passes, with the
  // unfinished one's iterations in the total and also given on their own.
  const nlohmann::ordered_json json = StressJson(FaultyRun(KernelId::Pair, 2, std::chrono::seconds(30)));
  EXPECT_EQ(json.begin().key(), "program");
  EXPECT_EQ(json["format"], 2);
  EXPECT_EQ(json["processor"], "a processor");
  EXPECT_EQ(json["command"], "stress");
  EXPECT_EQ(json["kernel"], "pair");
  EXPECT_EQ(json["threads"], 2);
  EXPECT_EQ(json["duration_seconds"], 30);
  EXPECT_TRUE(json["stopped_by"].is_null());
  EXPECT_EQ(json["passes"], 4);
  // The total does not fit in 32 bits, so it also shows that the sum is kept in a wider type.
  EXPECT_EQ(json["iterations"], 4466849119ull);
  EXPECT_EQ(json["unfinished_pass_iterations"], 471153019);
  EXPECT_EQ(json["errors"], 3);
  EXPECT_EQ(json["failed_passes"], 2);
  EXPECT_EQ(json["valid"], false);
  // The passes 1500, 1400, 1600, 1450 summed up in the numbers run has.
  EXPECT_FALSE(json.contains("million_iterations_per_second"));
  EXPECT_EQ(json["median_million_iterations_per_second"], 1475.0);
  EXPECT_EQ(json["min_million_iterations_per_second"], 1400.0);
  EXPECT_EQ(json["max_million_iterations_per_second"], 1600.0);
  ASSERT_EQ(json["mismatches"].size(), 3u);
  EXPECT_EQ(json["mismatches"][0]["pass"], 2);
  EXPECT_EQ(json["mismatches"][0]["scene"], 4);
  EXPECT_EQ(json["mismatches"][0]["expected"], 471153019);
  EXPECT_EQ(json["mismatches"][0]["got"], 471153020);
  EXPECT_EQ(json["mismatches"][0]["rows"][0]["processor"], 5);
  // JSON keys are strings, so processor numbers are written as "5" and "7". A list of pairs that
  // each start with a string is built as an object, not as an array.
  EXPECT_EQ(json["wrong_rows_by_processor"], nlohmann::ordered_json({{"5", 2}, {"7", 1}}));

  // Stopped before any pass was recorded: the three speed keys are still written, as null, so a
  // reader finds the same keys in every result. With no wrong count seen, the result stays valid.
  BenchmarkResult stopped = StressRun(KernelId::Pair, 2, std::chrono::seconds(30));
  stopped.stopSignal = SIGTERM;
  const nlohmann::ordered_json partial = StressJson(stopped);
  EXPECT_EQ(partial["stopped_by"], "SIGTERM");
  for (const char* key : {"median_million_iterations_per_second", "min_million_iterations_per_second",
                          "max_million_iterations_per_second"}) {
    // The key must be known to exist before the next line, since reading a missing key from a
    // const JSON value is not allowed.
    ASSERT_TRUE(partial.contains(key)) << key;
    EXPECT_TRUE(partial[key].is_null()) << key;
  }
  EXPECT_EQ(partial["valid"], true);
}

// On a machine of several kinds each wrong row's processor is named with its
// kind, in the lines, the summary and the JSON; on one of one kind, alone.
TEST(StressReport, ProcessorsNamedWithTheirKindsWhereThereAreSeveral) {
  BenchmarkResult run = FaultyRun(KernelId::SixLane, 15, std::chrono::seconds(10));
  // The faulty run's wrong rows are on processors 5 and 7, which these lists place in different
  // kinds, so each kind appears in the tally.
  run.context.machine.coreKinds = {{"performance", {0, 1, 2, 3, 4, 5}, 1024, std::nullopt},
                                   {"efficient", {6, 7, 8}, 400, std::nullopt}};
  const std::string summary = StressSummaryText(run);
  EXPECT_NE(summary.find("Wrong rows:  processor 5 (performance): 2, processor 7 (efficient): 1\n"), std::string::npos)
      << summary;
  const std::vector<WrongScene> wrong = run.WrongScenes();
  // The first wrong scene is that of pass 2, whose only row is on processor 5. The kind is named
  // only because the machine is passed along with the scene.
  EXPECT_NE(WrongSceneText(wrong[0], run.context.machine).find("on processor 5 (performance)"), std::string::npos)
      << WrongSceneText(wrong[0], run.context.machine);
  EXPECT_EQ(StressJson(run)["wrong_rows_by_kind"], nlohmann::ordered_json({{"performance", 2}, {"efficient", 1}}));

  // One kind: the processors alone, as before kinds were told.
  run.context.machine.coreKinds = {{"AMD EPYC", {0, 1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt, std::nullopt}};
  EXPECT_NE(StressSummaryText(run).find("Wrong rows:  processor 5: 2, processor 7: 1\n"), std::string::npos);
  // Unlike the text, the JSON keeps the tally by kind even for a single kind: 2 + 1 = 3 rows.
  EXPECT_EQ(StressJson(run)["wrong_rows_by_kind"], nlohmann::ordered_json({{"AMD EPYC", 3}}));
  // No kinds read: the rows' kind unknown.
  run.context.machine.coreKinds.clear();
  EXPECT_EQ(StressJson(run)["wrong_rows_by_kind"], nlohmann::ordered_json({{"unknown", 3}}));
}

// Where the order begins the SMT siblings and another kind: the header says
// so, the JSON lists the order and the marks, and the chart draws each mark.
TEST(Scaling, MarksOfTheOrderInTheHeaderJsonAndChart) {
  BenchmarkResult result = test_scaling::Result(KernelId::Avx2, "p", 1,
                                                {{1, {100}}, {2, {200}}, {4, {390}}, {6, {560}}, {8, {640}}});
  result.context.processorOrder = {4, 5, 6, 0, 1, 2, 3, 7};
  // A mark's thread count is a place in the order, counted from 1: the fourth entry is processor
  // 0, where the second kind begins, and the eighth is processor 7, the SMT sibling.
  result.context.orderMarks = {{4, "Arm Cortex-A55", false}, {8, "Arm Cortex-A55", true}};
  const std::string header = ScalingHeaderText(result.context, {1, 2, 3, 4, 7, 8});
  EXPECT_NE(header.find("Order:      the fastest kind first, one processor a core before the SMT siblings; from "
                        "thread 4 Arm Cortex-A55 cores, from thread 8 Arm Cortex-A55 cores' SMT siblings\n"),
            std::string::npos)
      << header;
  const nlohmann::ordered_json json = ScalingJson(result);
  EXPECT_EQ(json["processor_order"], nlohmann::ordered_json({4, 5, 6, 0, 1, 2, 3, 7}));
  // Comparing the dumped text fixes the order of the keys inside each mark as well as their
  // values.
  EXPECT_EQ(json["order_marks"].dump(), R"([{"threads":4,"kind":"Arm Cortex-A55","smt":false},)"
                                        R"({"threads":8,"kind":"Arm Cortex-A55","smt":true}])");
  const ChartData chart = ScalingChartData(result);
  ASSERT_EQ(chart.marks.size(), 2u);
  EXPECT_EQ(chart.marks[0].threads, 4);
  EXPECT_EQ(chart.marks[1].label, "Arm Cortex-A55 cores' SMT siblings");
  const std::optional<std::string> svg = RenderChart(chart, ChartFormat::Svg);
  ASSERT_TRUE(svg);
  // The surrounding tag ends make this match a whole text element, with the apostrophe written as
  // it is.
  EXPECT_NE(svg->find(">Arm Cortex-A55 cores' SMT siblings</text>"), std::string::npos) << *svg;

  // No marks: no line of the order.
  result.context.orderMarks.clear();
  // The processor order is still set here, so it is the marks alone that bring the line into the
  // header.
  EXPECT_EQ(ScalingHeaderText(result.context, {1, 2}).find("Order:"), std::string::npos);
}

}  // namespace
}  // namespace orv::cli
