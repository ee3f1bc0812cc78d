// The scaling chart: its axes' layout, and the PNG and SVG files read back.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <string>

#include "cli/report/chart.h"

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

// Hands cairo the bytes of a PNG file, as cairo_image_surface_create_from_png would read them.
struct PngBytes {
  const std::string& bytes;
  size_t at = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  PngBytes& source = *static_cast<PngBytes*>(closure);
  if (source.bytes.size() - source.at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, source.bytes.data() + source.at, length);
  source.at += length;
  return CAIRO_STATUS_SUCCESS;
}

uint32_t PixelAt(cairo_surface_t* image, double x, double y) {
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  const unsigned char* row = cairo_image_surface_get_data(image) + iy * cairo_image_surface_get_stride(image);
  return reinterpret_cast<const uint32_t*>(row)[ix] & 0xFFFFFF;
}

int DarkPixelsIn(cairo_surface_t* image, int left, int top, int right, int bottom) {
  int dark = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const uint32_t p = PixelAt(image, x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100) ++dark;
    }
  }
  return dark;
}

TEST(Chart, PngShowsAxesLinesMarkersAndText) {
  const ChartData data = FifteenProcessors();
  const std::optional<std::string> png = RenderChart(data, ChartFormat::Png);
  ASSERT_TRUE(png.has_value());
  ASSERT_EQ(png->rfind("\x89PNG\r\n\x1a\n", 0), 0u);
  PngBytes source{*png};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPng, &source);
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(image), 800);
  ASSERT_EQ(cairo_image_surface_get_height(image), 500);
  cairo_surface_flush(image);

  const ChartLayout l = LayoutChart(data);
  // Background: a corner and an empty spot inside the plot, right of the legend, below the lines.
  EXPECT_EQ(PixelAt(image, 2, 2), ChartBackground);
  EXPECT_EQ(PixelAt(image, l.X(14), l.Y(100)), ChartBackground);
  // Both axes: the two-pixel lines at x = plotLeft and y = plotBottom.
  const double middleY = (l.plotTop + l.plotBottom) / 2;
  EXPECT_EQ(PixelAt(image, l.plotLeft - 1, middleY), ChartAxis);
  EXPECT_EQ(PixelAt(image, l.plotLeft, middleY), ChartAxis);
  EXPECT_EQ(PixelAt(image, l.X(3), l.plotBottom - 1), ChartAxis);
  EXPECT_EQ(PixelAt(image, l.X(3), l.plotBottom), ChartAxis);
  // A grid line at speed 1000, away from the lines.
  EXPECT_EQ(PixelAt(image, l.X(14.5), std::round(l.Y(1000))), ChartGrid);
  // A marker at every point, the measured line between two of them.
  for (const ChartPoint& p : data.points) {
    SCOPED_TRACE(p.threads);
    EXPECT_EQ(PixelAt(image, l.X(p.threads), l.Y(p.speed)), ChartMeasured);
  }
  EXPECT_EQ(PixelAt(image, l.X(6), l.Y((380 + 700) / 2.0)), ChartMeasured);
  // The ideal line at 8 threads, 800, well above the measured 700.
  EXPECT_EQ(PixelAt(image, l.X(8), l.Y(800)), ChartIdeal);
  EXPECT_EQ(PixelAt(image, l.X(12), l.Y(1200)), ChartIdeal);
  // Text: the title above the plot, tick numbers below it, the axis title to its left.
  EXPECT_GT(DarkPixelsIn(image, 300, 10, 500, 40), 50);
  EXPECT_GT(DarkPixelsIn(image, static_cast<int>(l.plotLeft), static_cast<int>(l.plotBottom) + 8,
                         static_cast<int>(l.plotRight), static_cast<int>(l.plotBottom) + 28),
            50);
  EXPECT_GT(DarkPixelsIn(image, 5, static_cast<int>(l.plotTop), 30, static_cast<int>(l.plotBottom)), 100);
  cairo_surface_destroy(image);
}

TEST(Chart, SvgIsADocumentOfThePageSize) {
  const std::optional<std::string> document = RenderChart(FifteenProcessors(), ChartFormat::Svg);
  ASSERT_TRUE(document.has_value());
  const std::string& svg = *document;
  ASSERT_EQ(svg.rfind("<?xml", 0), 0u) << svg.substr(0, 80);
  const size_t root = svg.find("<svg");
  ASSERT_NE(root, std::string::npos);
  const std::string tag = svg.substr(root, svg.find('>', root) - root);
  EXPECT_NE(tag.find("width=\"800px\""), std::string::npos) << tag;
  EXPECT_NE(tag.find("height=\"500px\""), std::string::npos) << tag;
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  // The lines and markers are paths, and the text is drawn as glyphs.
  size_t paths = 0;
  for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) ++paths;
  EXPECT_GT(paths, 10u);
  EXPECT_NE(svg.find("glyph"), std::string::npos);
}

TEST(Chart, NoPointsNoChart) {
  EXPECT_FALSE(RenderChart({"", "", {}}, ChartFormat::Png).has_value());
  EXPECT_FALSE(RenderChart({"", "", {}}, ChartFormat::Svg).has_value());
}

}  // namespace
}  // namespace orv::cli
