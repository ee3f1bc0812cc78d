// The chart's SVG document, written by orvmark's own code in every build: the
// page, a clip path of the plot area, and each shape as an element (lines as
// polylines, markers as circles, text as <text> anchored by text-anchor, so
// that no font is measured here: the viewer lays the letters out). Lengths
// in pixels, colours as #rrggbb.
#include <cstdio>

#include "cli/report/chart_drawing.h"

namespace orv::cli {
namespace {

// A length or coordinate: at most two decimals, no trailing zeros.
std::string Length(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string Colour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// Text as an element's content: the markup's own characters escaped, and
// the control characters XML does not allow made blanks.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

constexpr const char* Clip = " clip-path=\"url(#plot)\"";

std::string Element(const ChartLine& line) {
  std::string points;
  for (const ChartSpot& spot : line.spots) {
    if (!points.empty()) points += ' ';
    points += Length(spot.x) + "," + Length(spot.y);
  }
  return "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + Colour(line.colour) +
         "\" stroke-width=\"" + Length(line.width) + "\"" +
         (line.roundJoins ? " stroke-linejoin=\"round\"" : "") + (line.clipped ? Clip : "") + "/>\n";
}

std::string Element(const ChartDots& dots) {
  std::string out;
  for (const ChartSpot& centre : dots.centres) {
    out += "<circle cx=\"" + Length(centre.x) + "\" cy=\"" + Length(centre.y) + "\" r=\"" + Length(dots.radius) +
           "\" fill=\"" + Colour(dots.colour) + "\"" + (dots.clipped ? Clip : "") + "/>\n";
  }
  return out;
}

std::string Element(const ChartText& text) {
  const char* anchor = text.anchor == ChartAnchor::Start ? "start" : text.anchor == ChartAnchor::Middle ? "middle" : "end";
  const std::string x = Length(text.spot.x);
  const std::string y = Length(text.spot.y);
  return "<text x=\"" + x + "\" y=\"" + y + "\" font-size=\"" + Length(text.size) + "\" text-anchor=\"" + anchor +
         "\" fill=\"" + Colour(text.colour) + "\"" +
         (text.upwards ? " transform=\"rotate(-90 " + x + " " + y + ")\"" : "") + ">" + Escaped(text.text) +
         "</text>\n";
}

}  // namespace

std::string SvgChart(const ChartDrawing& drawing) {
  const ChartLayout& l = drawing.layout;
  const std::string width = std::to_string(l.width);
  const std::string height = std::to_string(l.height);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "px\" height=\"" + height +
         "px\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"" + ChartFont + ", sans-serif\">\n";
  svg += "<defs><clipPath id=\"plot\"><rect x=\"" + Length(l.plotLeft) + "\" y=\"" + Length(l.plotTop) +
         "\" width=\"" + Length(l.plotRight - l.plotLeft) + "\" height=\"" + Length(l.plotBottom - l.plotTop) +
         "\"/></clipPath></defs>\n";
  svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + Colour(ChartBackground) + "\"/>\n";
  for (const ChartShape& shape : drawing.shapes) {
    svg += std::visit([](const auto& s) { return Element(s); }, shape);
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace orv::cli
