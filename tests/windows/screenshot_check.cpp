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
#include "tests/support/frame_check.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: screenshot_check RGB_FILE product|additions|blank LEFT TOP RIGHT BOTTOM\n");
    return 2;
  }
  const bool additions = std::strcmp(argv[2], "additions") == 0;
  const bool blank = std::strcmp(argv[2], "blank") == 0;
  if (!additions && !blank && std::strcmp(argv[2], "product") != 0) return 2;

  constexpr int Width = orv::FrameWidth, Height = orv::FrameHeight;
  std::vector<uint8_t> rgb(Width * Height * 3);
  FILE* file = std::fopen(argv[1], "rb");
  if (!file || std::fread(rgb.data(), 1, rgb.size(), file) != rgb.size()) {
    std::fprintf(stderr, "cannot read %zu bytes of %s\n", rgb.size(), argv[1]);
    return 2;
  }
  std::fclose(file);

  orv::BuildColourTable();
  using orv::reference::RealParts;
  orv::frame_check::Expectation expectation{blank ? orv::frame_check::NoScene : 0,
                                            additions ? RealParts::FirstSixByAdditions : RealParts::ProductRule,
                                            Width, 0};
  expectation.skipLeft = std::atoi(argv[3]);
  expectation.skipTop = std::atoi(argv[4]);
  expectation.skipRight = std::atoi(argv[5]);
  expectation.skipBottom = std::atoi(argv[6]);
  const orv::frame_check::Result result =
      orv::frame_check::Compare(orv::frame_check::Rgb(rgb.data(), Width), expectation);

  std::fputs(orv::frame_check::WrongSumText(result).c_str(), stderr);
  std::printf("%ld pixels compared, %ld under the message box left out, %ld wrong\n", result.compared,
              result.skipped, result.differingPixels);
  // The box must leave most of the image to compare.
  if (result.skipped > Width * Height / 4) {
    std::fprintf(stderr, "the left-out rectangle is too large\n");
    return 1;
  }
  return result.Same() ? 0 : 1;
}
