// Holds a frame against what a scene run must have left in it: in rows
// 0..599, pixels 100..699 the colours (ColourTable) of the scene's reference
// counts, and every other pixel of a row the value the margins must hold.
// The tests of the scene run, of the workers, of the whole run, of the render
// tool and of the screenshots share it; it reports, it does not assert.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/reference.h"

namespace orv::frame_check {

// Pixel x of row r of the frame, 32-bit 0x00RRGGBB.
using PixelReader = std::function<uint32_t(int row, int x)>;

// A frame in memory as the workers see it: the address of row 0 and the
// signed distance in bytes from one row to the next.
PixelReader InMemory(const uint8_t* base, intptr_t pitch);

// A frame of 8-bit RGB triples, row after row, `width` pixels a row.
PixelReader Rgb(const uint8_t* rgb, int width);

// The scene of a frame on which nothing has been drawn.
inline constexpr int NoScene = -1;

struct Expectation {
  int scene;                   // 0..7, or NoScene: every pixel holds `margin`
  reference::RealParts rule;   // how the scene's real parts are formed
  int width;                   // pixels of each row to check
  uint32_t margin;             // what every pixel outside the image holds
  // A rectangle [left, right) x [top, bottom) left out of the comparison,
  // such as a message box over the screen; empty by default.
  int skipLeft = 0, skipTop = 0, skipRight = 0, skipBottom = 0;
};

struct Difference {
  int row, x;
  uint32_t seen, expected;
  bool inImage;
};

struct Result {
  long compared = 0;              // pixels held against their expected value
  long skipped = 0;               // pixels of the left-out rectangle
  long differingPixels = 0;
  int differingRows = 0;
  std::vector<Difference> first;  // the first differences, in row order
  bool Same() const { return differingPixels == 0; }
};

// Compares rows 0..599 of the frame with the expectation; ColourTable must
// have been built. Keeps the first `keep` differences.
Result Compare(const PixelReader& frame, const Expectation& expectation, int keep = 10);

// The kept differences, one per line:
//   row R pixel X: 0x..., expected 0x... (image | outside the image)
std::string WrongSumText(const Result& result);

}  // namespace orv::frame_check
