// The chart in a build without cairo: in the ci build, chart_without_png.cpp's
// object linked in the cairo painter's place, into this test and into
// orvmark. A PNG is refused with its reason, before any run; the SVG is
// written as in every build.
#include <gtest/gtest.h>

#include <string>

#include "cli/report/chart.h"
#ifndef _WIN32
#include "tests/support/program_harness.h"
#endif

namespace orv::cli {
namespace {

constexpr const char* NoPng = "this build writes no PNG (it was built without cairo); name an .svg file";

TEST(ChartWithoutPng, PngRefusedWithItsReasonSvgWritten) {
  EXPECT_EQ(ChartFormatUnavailable(ChartFormat::Png), NoPng);
  EXPECT_EQ(ChartFormatUnavailable(ChartFormat::Svg), "");
  const ChartData data{"scaling", "measured", {{1, 10}, {2, 19}}};
  EXPECT_FALSE(RenderChart(data, ChartFormat::Png).has_value());
  const std::optional<std::string> svg = RenderChart(data, ChartFormat::Svg);
  ASSERT_TRUE(svg.has_value());
  EXPECT_EQ(svg->rfind("<?xml", 0), 0u);
  EXPECT_NE(svg->find("<polyline"), std::string::npos);
}

// orvmark scaling asked for a PNG: one line on standard error and exit code
// 2 while the command line is read, so no report begun and no file made.
// (orvmark.exe's, under Wine: chart_and_render_exe.sh.)
#ifndef _WIN32
TEST(ChartWithoutPng, OrvmarkRefusesAPngChartBeforeTheRun) {
  for (const std::string name : {"c.png", "CHART.PNG", "sub/c.png"}) {
    SCOPED_TRACE(name);
    program_harness::TestDirectory directory("orvmark-without-png-test-");
    const program_harness::Ended run = program_harness::Run(
        program_harness::Arguments(ORVMARK_WITHOUT_PNG, "scaling --passes 1 --chart " + name), directory.Root(),
        std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "orvmark: --chart: " + name + ": " + NoPng + "\n");
    EXPECT_TRUE(directory.PathsUnderWork().empty());
  }
}
#endif  // _WIN32

}  // namespace
}  // namespace orv::cli
