// orvmark-model run as a program: its table's format, its refusals, and the
// counts it works out itself against the reference's counts file.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/program_harness.h"

namespace orv {
namespace {

using program_harness::Ended;

Ended RunModel(const std::string& line) {
  program_harness::TestDirectory dir("orvmark-model");
  return program_harness::Run(program_harness::Arguments(ORVMARK_MODEL, line), dir.Root(),
                              std::chrono::seconds(60));
}

const std::string Counts = std::string("--counts ") + ORVMARK_REFERENCE_COUNTS_FILE;

TEST(ModelTool, TableOfThePoliciesAtEachThreadCount) {
  const Ended e = RunModel(Counts + " --kernel six-lane --threads 1,7 --passes 1 --segments 2");
  ASSERT_EQ(e.exitCode, 0) << e.err;
  const std::regex table(
      "Costs: claim [0-9.]+ ns, pixel [0-9.]+ ns, scene start [0-9]+ ns, job start [0-9]+ ns, tail step [0-9.]+; "
      "1 passes\n\n"
      "six-lane: 6 lanes, a row at a time; step [0-9.]+ ns \\(measured: [^)]*\\)\n"
      "Threads    today      run   run\\+seg  segments   today/1\n"
      "      1   [01]\\.[0-9]{4}   [01]\\.[0-9]{4}    [01]\\.[0-9]{4}         2    1\\.0000\n"
      "      7   [01]\\.[0-9]{4}   [01]\\.[0-9]{4}    [01]\\.[0-9]{4}         2    [01]\\.[0-9]{4}\n");
  EXPECT_TRUE(std::regex_match(e.out, table)) << e.out;
}

// Worked out with the portable kernel, the counts give the table the
// reference's counts give.
TEST(ModelTool, CountsWorkedOutAreTheReferences) {
  const std::string options = " --kernel avx2 --threads 3,600 --passes 1";
  const Ended fromFile = RunModel(Counts + options);
  const Ended worked = RunModel(options.substr(1));
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
  ASSERT_EQ(worked.exitCode, 0) << worked.err;
  EXPECT_EQ(worked.out, fromFile.out);
}

TEST(ModelTool, RefusesBadArguments) {
  const char* lines[] = {
      "--kernel sse",               // no such kernel
      "--threads 0",                // a count below 1
      "--threads 4,,8",             // an empty count
      "--passes 1001",              // above the most
      "--segments 7",               // not a divisor of 600
      "--step-ns 2",                // needs one kernel
      "--kernel avx2 --step-ns 0",  // a step takes time
      "--claim-ns -1",              // a cost below 0
      "--counts /nonexistent/counts.bin",
      "--passes",                   // no value
      "--claim-ahead yes",          // on or off
      "--drain 1",                  // on or off
      "--colour red",               // no such option
  };
  for (const char* line : lines) {
    const Ended e = RunModel(line);
    EXPECT_EQ(e.exitCode, 2) << line;
    EXPECT_EQ(e.err.rfind("orvmark-model: ", 0), 0u) << line << ": " << e.err;
    EXPECT_EQ(e.out, "") << line;
  }
}

}  // namespace
}  // namespace orv
