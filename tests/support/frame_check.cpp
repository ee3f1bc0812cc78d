/*
 * Holds a rendered frame against reference counts turned into colours through ColourTable. A
 * reader closure hides how the pixels are stored, so Compare runs the same loop over a frame in
 * memory and over RGB triples, and WrongSumText turns its Result into text. The closures keep only
 * the pointer they were given, so the pixels must outlive them.
 */
#include "tests/support/frame_check.h"

#include <cstdio>

#include "core/scenes.h"

namespace orv::frame_check {

PixelReader InMemory(const uint8_t* base, intptr_t pitch) {
  return [base, pitch](int row, int x) {
    // The offset is formed in intptr_t, so a negative pitch works too: with -3200, row 2 starts
    // 6400 bytes below base.
    return reinterpret_cast<const uint32_t*>(base + row * pitch)[x];
  };
}

PixelReader Rgb(const uint8_t* rgb, int width) {
  return [rgb, width](int row, int x) {
    const uint8_t* p = rgb + 3 * (static_cast<intptr_t>(row) * width + x);
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
}

Result Compare(const PixelReader& frame, const Expectation& expectation, int keep) {
  // Gives the reference something to bind to without a scene; it is not indexed then, because
  // inImage stays false.
  static const std::vector<uint32_t> none;
  const std::vector<uint32_t>& counts =
      expectation.scene == NoScene ? none : reference::SceneCounts(expectation.scene, expectation.rule);
  Result result;
  for (int r = 0; r < FrameHeight; ++r) {
    bool rowDiffers = false;
    for (int x = 0; x < expectation.width; ++x) {
      if (x >= expectation.skipLeft && x < expectation.skipRight && r >= expectation.skipTop &&
          r < expectation.skipBottom) {
        ++result.skipped;
        continue;
      }
      const int c = x - MarginPixels;
      const bool inImage = expectation.scene != NoScene && c >= 0 && c < ImageSize;
      // With a margin of 100 and an image 600 wide, row 1, pixel 103 reads count 603.
      const uint32_t expected = inImage ? ColourTable[counts[r * ImageSize + c]] : expectation.margin;
      const uint32_t seen = frame(r, x);
      ++result.compared;
      if (seen == expected) continue;
      rowDiffers = true;
      // Counting goes on past keep; only the storing stops.
      if (++result.differingPixels <= keep) result.first.push_back({r, x, seen, expected, inImage});
    }
    result.differingRows += rowDiffers;
  }
  return result;
}

std::string WrongSumText(const Result& result) {
  std::string text;
  char line[96];
  for (const Difference& d : result.first) {
    std::snprintf(line, sizeof line, "row %d pixel %d: 0x%08X, expected 0x%08X (%s)\n", d.row, d.x,
                  static_cast<unsigned>(d.seen), static_cast<unsigned>(d.expected),
                  d.inImage ? "image" : "outside the image");
    text += line;
  }
  // The closing line gives totals, not the remainder: 12 differences with 10 kept end in "... 12
  // differing pixels".
  if (result.differingPixels > static_cast<long>(result.first.size())) {
    std::snprintf(line, sizeof line, "... %ld differing pixels in %d rows\n", result.differingPixels,
                  result.differingRows);
    text += line;
  }
  return text;
}

}  // namespace orv::frame_check
