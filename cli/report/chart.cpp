/*
 * Lays out and draws the scaling chart with cairo and returns it as bytes in memory. RenderChart
 * has LayoutChart choose round axis limits, then Draw paints from back to front through the
 * layout's X and Y, which map threads and speeds to pixels. Both formats share that drawing code
 * and collect their output through Append; they differ in the surface and in when the bytes are
 * written. The points must be in rising order of threads, since the first gives the ideal line's
 * slope and the last the width of the axis.
 */
#include "cli/report/chart.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace orv::cli {
namespace {

constexpr double AxisWidth = 2;
constexpr double LineWidth = 3;
constexpr double MarkerRadius = 6;
constexpr double TickLength = 6;
constexpr double LabelSize = 13;
constexpr double TitleSize = 16;
constexpr const char* FontFamily = "DejaVu Sans";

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

void SetColour(cairo_t* cr, uint32_t rgb) {
  // Cairo takes each channel as 0 to 1: 0xE08A1E has red 0xE0, which is 224 / 255, about 0.88.
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

enum class Align { Left, Centre, Right };

// Text with its baseline's left end, middle or right end at (x, y).
void Text(cairo_t* cr, const std::string& text, double x, double y, Align align) {
  // The extents depend on the font size in force, so the caller sets the size before aligning
  // text.
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  double left = x;
  if (align == Align::Centre) left = x - extents.x_advance / 2;
  if (align == Align::Right) left = x - extents.x_advance;
  cairo_move_to(cr, left, y);
  cairo_show_text(cr, text.c_str());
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

void Draw(cairo_t* cr, const ChartData& data, const ChartLayout& layout) {
  cairo_select_font_face(cr, FontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  SetColour(cr, ChartBackground);
  cairo_paint(cr);

  // Grid lines at the speed ticks, on pixel centres so they stay one pixel.
  SetColour(cr, ChartGrid);
  cairo_set_line_width(cr, 1);
  // Repeated addition gathers rounding error, so a thousandth of a step is allowed lest the top
  // line be lost. The loop starts one step up because the axis itself lies at zero.
  for (double s = layout.speedStep; s <= layout.speedMax + layout.speedStep / 1000; s += layout.speedStep) {
    const double y = std::round(layout.Y(s)) + 0.5;
    cairo_move_to(cr, layout.plotLeft, y);
    cairo_line_to(cr, layout.plotRight, y);
  }
  cairo_stroke(cr);

  // Everything measured is kept inside the plot area.
  cairo_save(cr);
  cairo_rectangle(cr, layout.plotLeft, layout.plotTop, layout.plotRight - layout.plotLeft,
                  layout.plotBottom - layout.plotTop);
  cairo_clip(cr);

  // The ideal line: one thread's speed times the thread count.
  const int lastThreads = data.points.back().threads;
  SetColour(cr, ChartIdeal);
  cairo_set_line_width(cr, LineWidth);
  cairo_move_to(cr, layout.X(1), layout.Y(Ideal(data, 1)));
  cairo_line_to(cr, layout.X(lastThreads), layout.Y(Ideal(data, lastThreads)));
  cairo_stroke(cr);

  // The measured line and its markers.
  SetColour(cr, ChartMeasured);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // With no current point, cairo's line_to acts as a move_to, so the first point starts the line.
  for (const ChartPoint& p : data.points) cairo_line_to(cr, layout.X(p.threads), layout.Y(p.speed));
  cairo_stroke(cr);
  for (const ChartPoint& p : data.points) {
    // Without a new sub-path, the arc would be joined to the previous marker by a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, layout.X(p.threads), layout.Y(p.speed), MarkerRadius, 0, 2 * M_PI);
  }
  cairo_fill(cr);
  cairo_restore(cr);

  // The axes, on whole pixels so a two-pixel line covers two pixels fully.
  SetColour(cr, ChartAxis);
  cairo_set_line_width(cr, AxisWidth);
  cairo_move_to(cr, layout.plotLeft, layout.plotTop);
  cairo_line_to(cr, layout.plotLeft, layout.plotBottom);
  cairo_line_to(cr, layout.plotRight, layout.plotBottom);
  cairo_stroke(cr);

  // Ticks and their numbers.
  cairo_set_font_size(cr, LabelSize);
  cairo_set_line_width(cr, 1);
  // The tick segments stay in the path while Text draws between them, and the single stroke after
  // both loops paints them all.
  for (int t = 0; t <= layout.threadsMax; t += layout.threadsStep) {
    const double x = std::round(layout.X(t)) + 0.5;
    cairo_move_to(cr, x, layout.plotBottom);
    cairo_line_to(cr, x, layout.plotBottom + TickLength);
    Text(cr, Number(t), x, layout.plotBottom + TickLength + LabelSize + 2, Align::Centre);
  }
  for (double s = 0; s <= layout.speedMax + layout.speedStep / 1000; s += layout.speedStep) {
    const double y = std::round(layout.Y(s)) + 0.5;
    cairo_move_to(cr, layout.plotLeft - TickLength, y);
    cairo_line_to(cr, layout.plotLeft, y);
    Text(cr, Number(s), layout.plotLeft - TickLength - 4, y + LabelSize / 2 - 2, Align::Right);
  }
  cairo_stroke(cr);

  // Axis titles, the vertical one turned to read upwards.
  const double plotMiddleX = (layout.plotLeft + layout.plotRight) / 2;
  Text(cr, "threads", plotMiddleX, layout.height - 18, Align::Centre);
  cairo_save(cr);
  cairo_translate(cr, 22, (layout.plotTop + layout.plotBottom) / 2);
  // Cairo's y axis points down, so a negative angle turns the text upwards. The origin is moved
  // first so that the rotation is about the title's own middle.
  cairo_rotate(cr, -M_PI / 2);
  Text(cr, "million iterations per second", 0, 0, Align::Centre);
  cairo_restore(cr);

  // Title.
  cairo_set_font_size(cr, TitleSize);
  Text(cr, data.title, layout.width / 2.0, 32, Align::Centre);

  // Legend in the plot's top-left corner, where a rising line leaves room.
  cairo_set_font_size(cr, LabelSize);
  const double legendX = layout.plotLeft + 20;
  double legendY = layout.plotTop + 20;
  const struct {
    uint32_t colour;
    std::string label;
  } entries[] = {{ChartMeasured, data.measuredLabel}, {ChartIdeal, "ideal: one thread's speed times threads"}};
  for (const auto& entry : entries) {
    SetColour(cr, entry.colour);
    cairo_set_line_width(cr, LineWidth);
    cairo_move_to(cr, legendX, legendY);
    cairo_line_to(cr, legendX + 30, legendY);
    cairo_stroke(cr);
    SetColour(cr, ChartAxis);
    // The baseline lies 13 / 2 - 2 = 4.5 pixels below the sample line, which roughly centres the
    // words on it.
    Text(cr, entry.label, legendX + 40, legendY + LabelSize / 2 - 2, Align::Left);
    legendY += 22;
  }
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  // closure is the string given to cairo with this function, so it must outlive the surface's last
  // write.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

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

std::optional<std::string> RenderChart(const ChartData& data, ChartFormat format) {
  if (data.points.empty()) return std::nullopt;
  std::string bytes;
  const ChartLayout layout = LayoutChart(data);
  cairo_surface_t* surface = nullptr;
  if (format == ChartFormat::Png) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
  } else {
    surface = cairo_svg_surface_create_for_stream(Append, &bytes, layout.width, layout.height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  }
  cairo_t* cr = cairo_create(surface);
  Draw(cr, data, layout);
  // Cairo keeps the first error in the context, so one check after drawing covers every call in
  // Draw. It must come before the context is destroyed.
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (format == ChartFormat::Png) {
    ok = ok && cairo_surface_write_to_png_stream(surface, Append, &bytes) == CAIRO_STATUS_SUCCESS;
  } else {
    cairo_surface_finish(surface);  // the SVG document is written out here
  }
  // Checked after the finish, so that an error while writing the SVG also discards the bytes.
  ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace orv::cli
