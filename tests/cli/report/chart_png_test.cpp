// The scaling chart's PNG, painted by cairo, read back by cairo: the page,
// the axes, the lines, the markers and the text where the layout puts them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <string>

#include "cli/report/chart.h"

namespace orv::cli {
namespace {

// A machine of 15 processors that scales a little worse than ideal.
ChartData ScalingOnFifteenProcessors() {
  return {"scaling test", "measured", {{1, 100}, {2, 195}, {4, 380}, {8, 700}, {15, 1200}}};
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

TEST(Chart, ThisBuildWritesThePng) { EXPECT_EQ(ChartFormatUnavailable(ChartFormat::Png), ""); }

TEST(Chart, PngShowsAxesLinesMarkersAndText) {
  const ChartData data = ScalingOnFifteenProcessors();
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

}  // namespace
}  // namespace orv::cli
