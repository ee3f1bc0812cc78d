#include "cli/report/chart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "cli/report/chart_drawing.h"

namespace orv::cli {
namespace {

constexpr double AxisWidth = 2;
constexpr double LineWidth = 3;
constexpr double MarkerRadius = 6;
constexpr double TickLength = 6;
constexpr double LabelSize = 13;
constexpr double TitleSize = 16;

// A round step (1, 2 or 5 times a power of ten) that cuts range into at most
// `most` parts.
double RoundStep(double range, int most) {
  // For a range of 12 in at most 10 parts, raw is 1.2 and power 1, so the step is 2. For 64, raw
  // is 6.4 and the step is 10.
  const double raw = range / most;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  // Reached only if rounding in log10 or pow leaves power slightly too small.
  return 10 * power;
}

std::string Number(double value) {
  char text[32];
  if (value == std::floor(value)) {
    // %g alone would turn 1000000 into 1e+06, so whole values are printed without an exponent.
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%g", value);
  }
  return text;
}

// Needs at least one point; LayoutChart and RenderChart both return early without one.
double Ideal(const ChartData& data, double threads) { return data.points.front().speed * threads; }

}  // namespace

std::optional<ChartFormat> ChartFormatOf(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string extension(path.substr(dot + 1));
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "png") return ChartFormat::Png;
  if (extension == "svg") return ChartFormat::Svg;
  return std::nullopt;
}

std::string ChartFormatUnavailable(ChartFormat format) {
  if (format == ChartFormat::Png && !ChartPngPainted) {
    return "this build writes no PNG (it was built without cairo); name an .svg file";
  }
  return "";
}

double ChartLayout::X(double threads) const {
  // With the default edges and threadsMax 16, 8 threads lie at 90 + 680 * 8 / 16 = 430.
  return plotLeft + (plotRight - plotLeft) * threads / threadsMax;
}

double ChartLayout::Y(double speed) const { return plotBottom - (plotBottom - plotTop) * speed / speedMax; }

ChartLayout LayoutChart(const ChartData& data) {
  ChartLayout layout;
  if (data.points.empty()) return layout;
  const int lastThreads = data.points.back().threads;
  layout.threadsStep = static_cast<int>(RoundStep(std::max(lastThreads, 1), 10));
  // For 4 threads the round step is 0.5, which the cast makes 0; the divisions below and Draw's
  // tick loop need at least 1.
  if (layout.threadsStep < 1) layout.threadsStep = 1;
  // Rounds up to a whole number of steps: 13 threads at step 2 give 14 / 2 * 2 = 14, and 12 stay
  // 12.
  layout.threadsMax = (lastThreads + layout.threadsStep - 1) / layout.threadsStep * layout.threadsStep;

  double highest = Ideal(data, lastThreads);
  for (const ChartPoint& p : data.points) highest = std::max(highest, p.speed);
  // Keeps zero out of the logarithm in RoundStep; written this way round, the test catches NaN
  // too.
  if (!(highest > 0)) highest = 1;
  layout.speedStep = RoundStep(highest, 8);
  // A highest speed of 1234 gives a step of 200 and a top of 7 * 200 = 1400.
  layout.speedMax = std::ceil(highest / layout.speedStep) * layout.speedStep;
  return layout;
}

ChartDrawing DrawChart(const ChartData& data) {
  const ChartLayout layout = LayoutChart(data);
  ChartDrawing drawing{layout, {}};
  std::vector<ChartShape>& shapes = drawing.shapes;
  // The speed ticks, rounded to whole pixels: a one-pixel line on a pixel's
  // centre covers one row.
  std::vector<double> speedTicks;
  for (double s = 0; s <= layout.speedMax + layout.speedStep / 1000; s += layout.speedStep) {
    speedTicks.push_back(std::round(layout.Y(s)) + 0.5);
  }

  // Grid lines at the speed ticks above the axis.
  for (size_t i = 1; i < speedTicks.size(); ++i) {
    shapes.push_back(ChartLine{{{layout.plotLeft, speedTicks[i]}, {layout.plotRight, speedTicks[i]}}, ChartGrid, 1});
  }

  // The marks, under the lines: halfway between the last count before each
  // and its own, their labels reading upwards beside their tops.
  for (const ChartMark& mark : data.marks) {
    if (mark.threads < 1 || mark.threads > layout.threadsMax) continue;
    const double x = std::round(layout.X(mark.threads - 0.5)) + 0.5;
    shapes.push_back(ChartLine{{{x, layout.plotTop}, {x, layout.plotBottom}}, ChartMarkLine, 1});
    shapes.push_back(ChartText{mark.label, {x - 4, layout.plotTop + 4}, LabelSize - 2, ChartAnchor::End, true,
                               ChartMarkLine});
  }

  // The ideal line, one thread's speed times the thread count, and the
  // measured line with its markers, all kept inside the plot area.
  const int lastThreads = data.points.back().threads;
  shapes.push_back(ChartLine{{{layout.X(1), layout.Y(Ideal(data, 1))},
                              {layout.X(lastThreads), layout.Y(Ideal(data, lastThreads))}},
                             ChartIdeal, LineWidth, false, true});
  std::vector<ChartSpot> measured;
  for (const ChartPoint& p : data.points) measured.push_back({layout.X(p.threads), layout.Y(p.speed)});
  shapes.push_back(ChartLine{measured, ChartMeasured, LineWidth, true, true});
  shapes.push_back(ChartDots{measured, MarkerRadius, ChartMeasured, true});

  // The axes, on whole pixels so a two-pixel line covers two pixels fully.
  shapes.push_back(ChartLine{{{layout.plotLeft, layout.plotTop},
                              {layout.plotLeft, layout.plotBottom},
                              {layout.plotRight, layout.plotBottom}},
                             ChartAxis, AxisWidth});

  // Ticks and their numbers.
  for (int t = 0; t <= layout.threadsMax; t += layout.threadsStep) {
    const double x = std::round(layout.X(t)) + 0.5;
    shapes.push_back(ChartLine{{{x, layout.plotBottom}, {x, layout.plotBottom + TickLength}}, ChartAxis, 1});
    shapes.push_back(ChartText{Number(t), {x, layout.plotBottom + TickLength + LabelSize + 2}, LabelSize,
                               ChartAnchor::Middle});
  }
  for (size_t i = 0; i < speedTicks.size(); ++i) {
    const double y = speedTicks[i];
    shapes.push_back(ChartLine{{{layout.plotLeft - TickLength, y}, {layout.plotLeft, y}}, ChartAxis, 1});
    shapes.push_back(ChartText{Number(static_cast<double>(i) * layout.speedStep),
                               {layout.plotLeft - TickLength - 4, y + LabelSize / 2 - 2}, LabelSize, ChartAnchor::End});
  }

  // Axis titles, the vertical one turned to read upwards; the chart's title.
  shapes.push_back(ChartText{"threads", {(layout.plotLeft + layout.plotRight) / 2, layout.height - 18.0}, LabelSize,
                             ChartAnchor::Middle});
  shapes.push_back(ChartText{"million iterations per second", {22, (layout.plotTop + layout.plotBottom) / 2},
                             LabelSize, ChartAnchor::Middle, true});
  shapes.push_back(ChartText{data.title, {layout.width / 2.0, 32}, TitleSize, ChartAnchor::Middle});

  // Legend in the plot's top-left corner, where a rising line leaves room.
  const double legendX = layout.plotLeft + 20;
  double legendY = layout.plotTop + 20;
  const struct {
    uint32_t colour;
    std::string label;
  } entries[] = {{ChartMeasured, data.measuredLabel}, {ChartIdeal, "ideal: one thread's speed times threads"}};
  for (const auto& entry : entries) {
    shapes.push_back(ChartLine{{{legendX, legendY}, {legendX + 30, legendY}}, entry.colour, LineWidth});
    shapes.push_back(ChartText{entry.label, {legendX + 40, legendY + LabelSize / 2 - 2}, LabelSize, ChartAnchor::Start});
    legendY += 22;
  }
  return drawing;
}

std::optional<std::string> RenderChart(const ChartData& data, ChartFormat format) {
  if (data.points.empty()) return std::nullopt;
  const ChartDrawing drawing = DrawChart(data);
  if (format == ChartFormat::Svg) return SvgChart(drawing);
  return PngChart(drawing);
}

}  // namespace orv::cli
