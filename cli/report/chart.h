// The scaling chart: speed against the number of threads, the measured points
// joined by a line with a marker at each, and the ideal line of one thread's
// speed times the thread count; axes with ticks and labels, a title and a
// legend. Written as an SVG document by orvmark's own code in every build,
// painted as a PNG image by cairo where orvmark is built with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cli {

struct ChartPoint {
  int threads;
  double speed;  // million iterations per second
};

// Where the threads begin to take something new: a thin vertical line just
// before `threads` across the plot, its label at the line's top.
struct ChartMark {
  int threads;
  std::string label;  // "efficient cores", "SMT siblings"
};

struct ChartData {
  std::string title;
  std::string measuredLabel;  // the legend's words for the measured line
  std::vector<ChartPoint> points;  // by rising thread count; the first one is one thread
  std::vector<ChartMark> marks = {};  // by rising thread count
};

enum class ChartFormat { Png, Svg };

// The format a file name asks for by its extension (.png or .svg, in any
// case), or nothing.
std::optional<ChartFormat> ChartFormatOf(std::string_view path);

// Why this build writes no chart in the format, or "" where it writes one:
// the SVG is written by every build, the PNG by those built with cairo.
std::string ChartFormatUnavailable(ChartFormat format);

// The colours of the chart's parts, 0xRRGGBB.
inline constexpr uint32_t ChartBackground = 0xFFFFFF;
inline constexpr uint32_t ChartGrid = 0xE4E4E4;
inline constexpr uint32_t ChartAxis = 0x000000;
inline constexpr uint32_t ChartIdeal = 0xE08A1E;
inline constexpr uint32_t ChartMeasured = 0x1F5FB4;
inline constexpr uint32_t ChartMarkLine = 0x8C8C8C;

// Where everything lies on the page, in pixels from the top-left corner.
struct ChartLayout {
  int width = 800;
  int height = 500;
  double plotLeft = 90;   // the vertical axis
  double plotRight = 770;
  double plotTop = 60;
  double plotBottom = 430;  // the horizontal axis
  int threadsMax = 1;       // right end of the horizontal axis
  int threadsStep = 1;      // between its ticks
  double speedMax = 1;      // top of the vertical axis
  double speedStep = 1;     // between its ticks

  double X(double threads) const;
  double Y(double speed) const;
};

// Axes from zero that hold every point and the ideal line, with round tick
// steps: the thread axis to a multiple of its step at or beyond the largest
// count, the speed axis to one at or beyond the highest speed drawn.
ChartLayout LayoutChart(const ChartData& data);

// The chart as the bytes of a file in the format; nothing if the data hold no
// point, this build writes no such file (ChartFormatUnavailable) or cairo
// failed.
std::optional<std::string> RenderChart(const ChartData& data, ChartFormat format);

}  // namespace orv::cli
