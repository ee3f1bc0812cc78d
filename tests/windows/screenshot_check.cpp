// A helper of the end-to-end tests: holds a screenshot of the 800 x 600
// screen (raw 8-bit RGB, row-major) against scene 0 as the reference computes
// it, coloured by the colour table: every pixel of columns 100..699 must be
// the colour of its escape count, and columns 0..99 and 700..799 black. The
// message box, still shown when the screenshot is taken, covers a rectangle
// that is left out of the comparison.
//
//   screenshot_check RGB_FILE product|additions|blank LEFT TOP RIGHT BOTTOM
//
// "additions" forms the real parts of columns 0..5 as the six-lane kernel
// does; "blank" expects the whole screen black, as nothing has been drawn.
// Exit code 0 when every compared pixel matches.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/scenes.h"
#include "tests/reference.h"

namespace {

constexpr int Width = orv::FrameWidth, Height = orv::FrameHeight;
constexpr int Left = orv::MarginPixels, Right = orv::MarginPixels + orv::ImageSize;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: screenshot_check RGB_FILE product|additions|blank LEFT TOP RIGHT BOTTOM\n");
    return 2;
  }
  const bool additions = std::strcmp(argv[2], "additions") == 0;
  const bool blank = std::strcmp(argv[2], "blank") == 0;
  if (!additions && !blank && std::strcmp(argv[2], "product") != 0) return 2;
  const int skipLeft = std::atoi(argv[3]), skipTop = std::atoi(argv[4]);
  const int skipRight = std::atoi(argv[5]), skipBottom = std::atoi(argv[6]);

  std::vector<uint8_t> rgb(Width * Height * 3);
  FILE* file = std::fopen(argv[1], "rb");
  if (!file || std::fread(rgb.data(), 1, rgb.size(), file) != rgb.size()) {
    std::fprintf(stderr, "cannot read %zu bytes of %s\n", rgb.size(), argv[1]);
    return 2;
  }
  std::fclose(file);

  orv::BuildColourTable();
  const auto rule = additions ? orv::reference::RealParts::FirstSixByAdditions
                              : orv::reference::RealParts::ProductRule;
  const std::vector<uint32_t>& counts =
      blank ? std::vector<uint32_t>() : orv::reference::SceneCounts(0, rule);

  long compared = 0, skipped = 0, wrong = 0;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      if (x >= skipLeft && x < skipRight && y >= skipTop && y < skipBottom) {
        ++skipped;
        continue;
      }
      const bool image = !blank && x >= Left && x < Right;
      const uint32_t expected = image ? orv::ColourTable[counts[y * orv::ImageSize + x - Left]] : 0;
      const uint8_t* p = &rgb[(y * Width + x) * 3];
      const uint32_t seen = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      ++compared;
      if (seen != expected && ++wrong <= 10) {
        std::fprintf(stderr, "pixel (%d, %d): 0x%06X, expected 0x%06X (%s)\n", x, y,
                     static_cast<unsigned>(seen), static_cast<unsigned>(expected),
                     image ? "scene 0" : blank ? "blank screen" : "margin");
      }
    }
  }
  std::printf("%ld pixels compared, %ld under the message box left out, %ld wrong\n", compared,
              skipped, wrong);
  // The box must leave most of the image to compare.
  if (skipped > Width * Height / 4) {
    std::fprintf(stderr, "the left-out rectangle is too large\n");
    return 1;
  }
  return wrong == 0 ? 0 : 1;
}
