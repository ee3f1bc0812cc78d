// The scaling chart as shapes on the page, laid out once (chart.cpp) and
// drawn by either writer: chart_svg.cpp writes them as an SVG document in
// every build, chart_cairo.cpp paints them into a PNG where orvmark is built
// with cairo (chart_without_png.cpp stands in for it elsewhere).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/report/chart.h"

namespace orv::cli {

struct ChartSpot {
  double x;
  double y;
};

// A line through the spots in order, its ends cut square at the first and last.
struct ChartLine {
  std::vector<ChartSpot> spots;
  uint32_t colour;
  double width;
  bool roundJoins = false;  // else mitred
  bool clipped = false;     // kept inside the plot area
};

// Filled circles of one size and colour.
struct ChartDots {
  std::vector<ChartSpot> centres;
  double radius;
  uint32_t colour;
  bool clipped = false;
};

enum class ChartAnchor { Start, Middle, End };

// One line of text in ChartFont, its baseline's start, middle or end at the
// spot; turned a quarter round the spot to read upwards where asked.
struct ChartText {
  std::string text;
  ChartSpot spot;
  double size;
  ChartAnchor anchor;
  bool upwards = false;
  uint32_t colour = ChartAxis;
};

using ChartShape = std::variant<ChartLine, ChartDots, ChartText>;

inline constexpr const char* ChartFont = "DejaVu Sans";

struct ChartDrawing {
  ChartLayout layout;  // the page's size, and the plot area clipped shapes are kept in
  std::vector<ChartShape> shapes;  // each drawn over those before, on a page of ChartBackground
};

// The shapes of the chart of data (which holds a point at least): the grid,
// the ideal and the measured lines with a marker at each point, the axes,
// their ticks, numbers and titles, the chart's title and the legend.
ChartDrawing DrawChart(const ChartData& data);

// The drawing as an SVG document (chart_svg.cpp).
std::string SvgChart(const ChartDrawing& drawing);

// Whether this build paints PNGs, and the drawing as a PNG file; nothing
// where it paints none or the painting failed (chart_cairo.cpp, or
// chart_without_png.cpp where orvmark is built without cairo).
extern const bool ChartPngPainted;
std::optional<std::string> PngChart(const ChartDrawing& drawing);

}  // namespace orv::cli
