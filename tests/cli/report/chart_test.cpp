// The scaling chart: its axes' layout, and the SVG document read back by
// Python's XML parser (the PNG: chart_png_test.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/report/chart.h"
#ifndef _WIN32
#include "tests/support/program_harness.h"
#endif

namespace orv::cli {
namespace {

// A machine of 15 processors that scales a little worse than ideal.
ChartData FifteenProcessors() {
  return {"scaling test", "measured", {{1, 100}, {2, 195}, {4, 380}, {8, 700}, {15, 1200}}};
}

TEST(ChartFormat, ByExtension) {
  EXPECT_EQ(ChartFormatOf("chart.png"), ChartFormat::Png);
  EXPECT_EQ(ChartFormatOf("CHART.PNG"), ChartFormat::Png);
  EXPECT_EQ(ChartFormatOf("docs/scaling.svg"), ChartFormat::Svg);
  EXPECT_EQ(ChartFormatOf("chart.jpg"), std::nullopt);
  EXPECT_EQ(ChartFormatOf("png"), std::nullopt);
  EXPECT_EQ(ChartFormatOf("chart.png.txt"), std::nullopt);
  EXPECT_EQ(ChartFormatOf("dir.png/chart"), std::nullopt);
}

TEST(ChartLayout, AxesFromZeroWithRoundStepsHoldTheIdealLine) {
  const ChartLayout layout = LayoutChart(FifteenProcessors());
  // 15 threads: steps of 2 up to 16; the ideal line reaches 1500: steps of 200 up to 1600.
  EXPECT_EQ(layout.threadsStep, 2);
  EXPECT_EQ(layout.threadsMax, 16);
  EXPECT_DOUBLE_EQ(layout.speedStep, 200);
  EXPECT_DOUBLE_EQ(layout.speedMax, 1600);
  EXPECT_DOUBLE_EQ(layout.X(0), layout.plotLeft);
  EXPECT_DOUBLE_EQ(layout.X(16), layout.plotRight);
  EXPECT_DOUBLE_EQ(layout.Y(0), layout.plotBottom);
  EXPECT_DOUBLE_EQ(layout.Y(1600), layout.plotTop);

  // A measured point above the ideal line (one thread slowed by a neighbour)
  // still fits; one thread alone gets an axis to 1.
  const ChartLayout above = LayoutChart({"", "", {{1, 100}, {2, 260}}});
  EXPECT_GE(above.speedMax, 260);
  EXPECT_EQ(above.threadsMax, 2);
  const ChartLayout single = LayoutChart({"", "", {{1, 3.5}}});
  EXPECT_EQ(single.threadsMax, 1);
  EXPECT_GE(single.speedMax, 3.5);
}

// Python is the build machine's: the SVG is read back by it where the tests
// run natively (the Windows build's orvmark.exe writes one for it to read,
// tests/cli/report/chart_and_render_exe.sh).
#ifndef _WIN32
// The elements of an SVG document in order (the root first), as Python's
// XML parser reads them: each its tag (with its namespace in braces), its
// attributes and its text; none, and Python's message in error, where the
// file is no well-formed XML.
struct SvgElement {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;
};

std::vector<SvgElement> ParsedByPython(const std::string& svg, std::string& error) {
  program_harness::TestDirectory directory("orvmark-chart-test-");
  std::ofstream(directory.Work("chart.svg"), std::ios::binary) << svg;
  const program_harness::Ended python = program_harness::RunInShell(
      "python3 -c 'import json, sys, xml.etree.ElementTree as E; "
      "print(json.dumps([{\"tag\": e.tag, \"attrib\": e.attrib, \"text\": e.text or \"\"} "
      "for e in E.parse(sys.argv[1]).getroot().iter()]))' chart.svg",
      directory.Root());
  std::vector<SvgElement> elements;
  if (python.exitCode != 0) {
    error = python.err;
    return elements;
  }
  for (const nlohmann::json& e : nlohmann::json::parse(python.out)) {
    elements.push_back({e["tag"], e["attrib"].get<std::map<std::string, std::string>>(), e["text"]});
  }
  return elements;
}

constexpr const char* Svg = "{http://www.w3.org/2000/svg}";

// A polyline's points attribute, "x,y x,y ...", as numbers.
std::vector<std::pair<double, double>> Points(const std::string& attribute) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(attribute);
  for (std::string pair; in >> pair;) {
    const size_t comma = pair.find(',');
    points.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
  }
  return points;
}

const SvgElement* Find(const std::vector<SvgElement>& elements, const std::string& tag, const std::string& name,
                       const std::string& value) {
  for (const SvgElement& e : elements) {
    const auto at = e.attributes.find(name);
    if (e.tag == Svg + tag && at != e.attributes.end() && at->second == value) return &e;
  }
  return nullptr;
}

const SvgElement* TextSaying(const std::vector<SvgElement>& elements, const std::string& text) {
  for (const SvgElement& e : elements) {
    if (e.tag == std::string(Svg) + "text" && e.text == text) return &e;
  }
  return nullptr;
}

// Three thread counts; markup's own characters in the title and the legend.
// By the layout's definition: the thread axis 0 to 3 (a step of 1, the least),
// the speed axis 0 to 30, the ideal line's end at 3 threads (steps of 5,
// the round step that cuts 30 into at most 8).
TEST(ChartSvg, ElementsWhereTheLayoutPutsThem) {
  const ChartData data{"scaling of <a & b>", "measured > ideal?", {{1, 10}, {2, 18}, {3, 25}}};
  const std::optional<std::string> document = RenderChart(data, ChartFormat::Svg);
  ASSERT_TRUE(document.has_value());
  std::string error;
  const std::vector<SvgElement> elements = ParsedByPython(*document, error);
  ASSERT_FALSE(elements.empty()) << error << *document;

  const ChartLayout l = LayoutChart(data);
  ASSERT_EQ(l.threadsMax, 3);
  ASSERT_DOUBLE_EQ(l.speedMax, 30);
  const auto x = [&](double threads) { return l.plotLeft + (l.plotRight - l.plotLeft) * threads / 3; };
  const auto y = [&](double speed) { return l.plotBottom - (l.plotBottom - l.plotTop) * speed / 30; };
  const auto expectNear = [](const std::vector<std::pair<double, double>>& points,
                             const std::vector<std::pair<double, double>>& expected) {
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].first, expected[i].first, 0.005) << i;
      EXPECT_NEAR(points[i].second, expected[i].second, 0.005) << i;
    }
  };
  const auto expectLine = [&](const SvgElement* line, const std::vector<std::pair<double, double>>& expected) {
    ASSERT_NE(line, nullptr);
    SCOPED_TRACE(line->attributes.at("points"));
    expectNear(Points(line->attributes.at("points")), expected);
  };

  // The page: an SVG root of 800 x 500 pixels, painted white.
  const SvgElement& root = elements.front();
  EXPECT_EQ(root.tag, std::string(Svg) + "svg");
  EXPECT_EQ(root.attributes.at("width"), "800px");
  EXPECT_EQ(root.attributes.at("height"), "500px");
  EXPECT_EQ(root.attributes.at("viewBox"), "0 0 800 500");
  const SvgElement* page = Find(elements, "rect", "fill", "#ffffff");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->attributes.at("width"), "800");
  EXPECT_EQ(page->attributes.at("height"), "500");

  // The measured line through the points, its markers at them, and the
  // ideal line from one thread's speed to three times it, all clipped to the
  // plot area.
  const std::vector<std::pair<double, double>> spots = {{x(1), y(10)}, {x(2), y(18)}, {x(3), y(25)}};
  const SvgElement* measured = Find(elements, "polyline", "stroke", "#1f5fb4");
  expectLine(measured, spots);
  const SvgElement* ideal = Find(elements, "polyline", "stroke", "#e08a1e");
  expectLine(ideal, {{x(1), y(10)}, {x(3), y(30)}});
  std::vector<std::pair<double, double>> markers;
  for (const SvgElement& e : elements) {
    if (e.tag != std::string(Svg) + "circle") continue;
    EXPECT_EQ(e.attributes.at("fill"), "#1f5fb4");
    EXPECT_EQ(e.attributes.at("clip-path"), "url(#plot)");
    markers.push_back({std::stod(e.attributes.at("cx")), std::stod(e.attributes.at("cy"))});
  }
  expectNear(markers, spots);
  for (const SvgElement* line : {measured, ideal}) {
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->attributes.at("clip-path"), "url(#plot)");
    EXPECT_EQ(line->attributes.at("fill"), "none");
  }
  const SvgElement* clip = Find(elements, "clipPath", "id", "plot");
  ASSERT_NE(clip, nullptr);
  const SvgElement& plot = *(clip + 1);
  EXPECT_EQ(plot.tag, std::string(Svg) + "rect");
  EXPECT_EQ(std::stod(plot.attributes.at("x")), l.plotLeft);
  EXPECT_EQ(std::stod(plot.attributes.at("y")), l.plotTop);
  EXPECT_EQ(std::stod(plot.attributes.at("width")), l.plotRight - l.plotLeft);
  EXPECT_EQ(std::stod(plot.attributes.at("height")), l.plotBottom - l.plotTop);

  // The axes, one black line up the left of the plot and along its bottom.
  expectLine(Find(elements, "polyline", "stroke-width", "2"),
               {{l.plotLeft, l.plotTop}, {l.plotLeft, l.plotBottom}, {l.plotRight, l.plotBottom}});

  // The text as it was given, the markup's characters read back from their
  // escapes: the title centred above the plot, the legend's labels, the
  // axis titles (the speed's turned to read upwards).
  const SvgElement* title = TextSaying(elements, "scaling of <a & b>");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->attributes.at("text-anchor"), "middle");
  EXPECT_EQ(title->attributes.at("x"), "400");
  EXPECT_NE(TextSaying(elements, "measured > ideal?"), nullptr);
  EXPECT_NE(TextSaying(elements, "ideal: one thread's speed times threads"), nullptr);
  const SvgElement* speedTitle = TextSaying(elements, "million iterations per second");
  ASSERT_NE(speedTitle, nullptr);
  EXPECT_EQ(speedTitle->attributes.at("transform"),
            "rotate(-90 " + speedTitle->attributes.at("x") + " " + speedTitle->attributes.at("y") + ")");
  ASSERT_NE(TextSaying(elements, "threads"), nullptr);
  EXPECT_EQ(TextSaying(elements, "threads")->attributes.count("transform"), 0u);

  // A number at every tick: the threads centred under the axis, each at its
  // count's place; the speeds right-aligned left of it, each at its own.
  for (int t = 0; t <= 3; ++t) {
    SCOPED_TRACE(t);
    const SvgElement* tick = TextSaying(elements, std::to_string(t));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->attributes.at("text-anchor"), "middle");
    EXPECT_NEAR(std::stod(tick->attributes.at("x")), x(t), 1);
    EXPECT_GT(std::stod(tick->attributes.at("y")), l.plotBottom);
  }
  for (int s = 5; s <= 30; s += 5) {
    SCOPED_TRACE(s);
    const SvgElement* tick = TextSaying(elements, std::to_string(s));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->attributes.at("text-anchor"), "end");
    EXPECT_LT(std::stod(tick->attributes.at("x")), l.plotLeft);
    EXPECT_NEAR(std::stod(tick->attributes.at("y")), y(s), 6);
  }
  EXPECT_EQ(TextSaying(elements, "35"), nullptr);
}

// Characters XML cannot hold as they are, in the title: the document still
// parses, and says the words.
TEST(ChartSvg, TitleOfAnyCharactersStaysWellFormed) {
  const ChartData data{"a\x01""b & \"c\" 'd' </svg> \xc3\xa9", "x&y", {{1, 5}}};
  const std::optional<std::string> document = RenderChart(data, ChartFormat::Svg);
  ASSERT_TRUE(document.has_value());
  std::string error;
  const std::vector<SvgElement> elements = ParsedByPython(*document, error);
  ASSERT_FALSE(elements.empty()) << error << *document;
  EXPECT_NE(TextSaying(elements, "a b & \"c\" 'd' </svg> \xc3\xa9"), nullptr) << *document;
  EXPECT_NE(TextSaying(elements, "x&y"), nullptr);
}
#endif  // _WIN32

TEST(ChartFormat, EveryBuildWritesTheSvg) { EXPECT_EQ(ChartFormatUnavailable(ChartFormat::Svg), ""); }

TEST(Chart, NoPointsNoChart) {
  EXPECT_FALSE(RenderChart({"", "", {}}, ChartFormat::Png).has_value());
  EXPECT_FALSE(RenderChart({"", "", {}}, ChartFormat::Svg).has_value());
}

}  // namespace
}  // namespace orv::cli
