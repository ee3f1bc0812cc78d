// Checks screenshots of the X screen taken while a program ran: the window's
// 800 x 600 frame is centred on the screen, the 600 x 600 image 100 pixels
// into it; on a screen smaller than the frame only the part of it on the
// screen shows. Everything else on the screen is black, and every image
// pixel on it is black (not yet drawn, or a point of the set) or the colour
// of that pixel in one of the eight scenes, by the independent reference
// counts.
//
//   screen_check product|additions SHOT.ppm...
//   screen_check product|additions --final WxH+X+Y SHOT.ppm
//
// Exit 0 when every shot passes and at least one shows most of the image on
// the screen, 1 otherwise. --final: the shot is taken after the run, with
// the message box in the rectangle WxH+X+Y, which is left out; every other
// image pixel must be that of scene 0, the last one rendered. Prints what
// each shot showed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/scenes.h"
#include "tests/support/reference.h"

namespace {

using orv::reference::RealParts;

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

bool ReadPpm(const char* path, Image& image) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  int maxValue = 0;
  const bool header = std::fscanf(file, "P6 %d %d %d", &image.width, &image.height, &maxValue) == 3 &&
                      maxValue == 255 && std::fgetc(file) != EOF;
  std::vector<unsigned char> bytes(header ? static_cast<size_t>(image.width) * image.height * 3 : 0);
  const bool body = header && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  if (!body) return false;
  image.pixels.resize(bytes.size() / 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
  }
  return true;
}

// The message box's rectangle on the screen.
struct Box {
  int width = 0, height = 0, x = 0, y = 0;
  bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

bool ParseBox(const char* text, Box& box) {
  char end = 0;
  return std::sscanf(text, "%dx%d%d%d%c", &box.width, &box.height, &box.x, &box.y, &end) == 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "product") != 0 && std::strcmp(argv[1], "additions") != 0)) {
    std::fprintf(stderr, "usage: %s product|additions [--final WxH+X+Y] SHOT.ppm...\n", argv[0]);
    return 1;
  }
  const RealParts rule = std::strcmp(argv[1], "product") == 0 ? RealParts::ProductRule : RealParts::FirstSixByAdditions;
  int first = 2;
  const bool final = std::strcmp(argv[2], "--final") == 0;
  Box box;
  if (final && (argc != 5 || !ParseBox(argv[3], box))) {
    std::fprintf(stderr, "%s: --final takes the box as WxH+X+Y and one shot\n", argv[0]);
    return 1;
  }
  if (final) first = 4;
  orv::BuildColourTable();
  std::vector<const std::vector<uint32_t>*> scenes;
  if (final) {
    scenes.push_back(&orv::reference::SceneCounts(0, rule));
  } else {
    for (int s = 0; s < orv::SceneCount; ++s) scenes.push_back(&orv::reference::SceneCounts(s, rule));
  }

  bool allPass = true;
  bool imageSeen = false;
  for (int a = first; a < argc; ++a) {
    Image shot;
    if (!ReadPpm(argv[a], shot)) {
      std::printf("%s: not a screenshot\n", argv[a]);
      allPass = false;
      continue;
    }
    // The image's place on the screen, as the centred frame puts it; on a
    // small screen left or top is negative and part of the image is off it.
    const int left = (shot.width - orv::FrameWidth) / 2 + orv::MarginPixels;
    const int top = (shot.height - orv::FrameHeight) / 2;
    long outsideLit = 0, foreign = 0, drawn = 0, onScreen = 0, compared = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const uint32_t p = shot.pixels[static_cast<size_t>(y) * shot.width + x];
        const int r = y - top, c = x - left;
        const bool inImage = r >= 0 && r < orv::ImageSize && c >= 0 && c < orv::ImageSize;
        onScreen += inImage;
        if (final && box.Holds(x, y)) continue;
        if (!inImage) {
          outsideLit += p != 0;
          continue;
        }
        ++compared;
        const size_t i = static_cast<size_t>(r) * orv::ImageSize + c;
        if (final) {
          // Every pixel drawn: black only where scene 0 is.
          foreign += orv::ColourTable[(*scenes[0])[i]] != p;
          drawn += p != 0;
          continue;
        }
        if (p == 0) continue;
        ++drawn;
        bool known = false;
        for (const auto* counts : scenes) known = known || orv::ColourTable[(*counts)[i]] == p;
        foreign += !known;
      }
    }
    const double share = compared == 0 ? 0.0 : static_cast<double>(drawn) / compared;
    std::printf("%s: %dx%d screen, image at %+d%+d, %ld of its pixels on the screen, %ld compared, %.0f%% of them lit, "
                "%ld %s, %ld lit outside\n",
                argv[a], shot.width, shot.height, left, top, onScreen, compared, 100 * share, foreign,
                final ? "not those of scene 0" : "of no scene", outsideLit);
    allPass = allPass && foreign == 0 && outsideLit == 0;
    // A final shot must show at least half of the image's part on the screen
    // beside the box; a shot during the run, most of that part drawn.
    imageSeen = imageSeen || (final ? 2 * compared >= onScreen : share >= 0.5);
  }
  if (!imageSeen) std::printf("no shot shows most of the image\n");
  return allPass && imageSeen ? 0 : 1;
}
