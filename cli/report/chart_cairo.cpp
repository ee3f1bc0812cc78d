// The chart's PNG, painted by cairo (built where cairo is found): each shape
// of the drawing on an image of the page's size, text in ChartFont as cairo's
// toy text interface lays it out, measured here to place its anchor.
#include <cairo.h>

#include <cmath>

#include "cli/report/chart_drawing.h"

namespace orv::cli {
namespace {

void SetColour(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Everything clipped is kept inside the plot area.
void ClipToPlot(cairo_t* cr, const ChartLayout& l, bool clipped) {
  if (!clipped) return;
  cairo_rectangle(cr, l.plotLeft, l.plotTop, l.plotRight - l.plotLeft, l.plotBottom - l.plotTop);
  cairo_clip(cr);
}

void Paint(cairo_t* cr, const ChartLayout& l, const ChartLine& line) {
  ClipToPlot(cr, l, line.clipped);
  SetColour(cr, line.colour);
  cairo_set_line_width(cr, line.width);
  cairo_set_line_join(cr, line.roundJoins ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  for (const ChartSpot& spot : line.spots) cairo_line_to(cr, spot.x, spot.y);
  cairo_stroke(cr);
}

void Paint(cairo_t* cr, const ChartLayout& l, const ChartDots& dots) {
  ClipToPlot(cr, l, dots.clipped);
  SetColour(cr, dots.colour);
  for (const ChartSpot& centre : dots.centres) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, dots.radius, 0, 2 * M_PI);
  }
  cairo_fill(cr);
}

void Paint(cairo_t* cr, const ChartLayout&, const ChartText& text) {
  SetColour(cr, text.colour);
  cairo_set_font_size(cr, text.size);
  cairo_translate(cr, text.spot.x, text.spot.y);
  if (text.upwards) cairo_rotate(cr, -M_PI / 2);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.text.c_str(), &extents);
  double left = 0;
  if (text.anchor == ChartAnchor::Middle) left = -extents.x_advance / 2;
  if (text.anchor == ChartAnchor::End) left = -extents.x_advance;
  cairo_move_to(cr, left, 0);
  cairo_show_text(cr, text.text.c_str());
  cairo_new_path(cr);
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

const bool ChartPngPainted = true;

std::optional<std::string> PngChart(const ChartDrawing& drawing) {
  const ChartLayout& layout = drawing.layout;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, ChartFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  SetColour(cr, ChartBackground);
  cairo_paint(cr);
  // Each shape with its own clip and transformation, none left for the next.
  for (const ChartShape& shape : drawing.shapes) {
    cairo_save(cr);
    std::visit([&](const auto& s) { Paint(cr, layout, s); }, shape);
    cairo_restore(cr);
  }
  std::string bytes;
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  ok = ok && cairo_surface_write_to_png_stream(surface, Append, &bytes) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace orv::cli
