// Checks screenshots of the X screen taken while a program ran: the window's
// 800 x 600 frame is centred on the screen, the 600 x 600 image 100 pixels
// into it; everything else on the screen is black, and every image pixel is
// black (not yet drawn, or a point of the set) or the colour of that pixel in
// one of the eight scenes, by the independent reference counts.
//
//   screen_check product|additions SHOT.ppm...
//
// Exit 0 when every shot passes and at least one shows most of an image,
// 1 otherwise. Prints what each shot showed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/scenes.h"
#include "tests/reference.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "product") != 0 && std::strcmp(argv[1], "additions") != 0)) {
    std::fprintf(stderr, "usage: %s product|additions SHOT.ppm...\n", argv[0]);
    return 1;
  }
  const RealParts rule = std::strcmp(argv[1], "product") == 0 ? RealParts::ProductRule : RealParts::FirstSixByAdditions;
  orv::BuildColourTable();
  std::vector<const std::vector<uint32_t>*> scenes;
  for (int s = 0; s < orv::SceneCount; ++s) scenes.push_back(&orv::reference::SceneCounts(s, rule));

  bool allPass = true;
  bool imageSeen = false;
  for (int a = 2; a < argc; ++a) {
    Image shot;
    if (!ReadPpm(argv[a], shot) || shot.width < orv::FrameWidth || shot.height < orv::FrameHeight) {
      std::printf("%s: not a screenshot of at least 800 x 600\n", argv[a]);
      allPass = false;
      continue;
    }
    const int left = (shot.width - orv::FrameWidth) / 2 + orv::MarginPixels;
    const int top = (shot.height - orv::FrameHeight) / 2;
    long outsideLit = 0, foreign = 0, drawn = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const uint32_t p = shot.pixels[static_cast<size_t>(y) * shot.width + x];
        const int r = y - top, c = x - left;
        if (r < 0 || r >= orv::ImageSize || c < 0 || c >= orv::ImageSize) {
          outsideLit += p != 0;
          continue;
        }
        if (p == 0) continue;
        ++drawn;
        bool known = false;
        for (const auto* counts : scenes) known = known || orv::ColourTable[(*counts)[r * orv::ImageSize + c]] == p;
        foreign += !known;
      }
    }
    const double share = static_cast<double>(drawn) / (orv::ImageSize * orv::ImageSize);
    std::printf("%s: %dx%d screen, image at +%d+%d, %.0f%% drawn, %ld pixels of no scene, %ld lit outside\n", argv[a],
                shot.width, shot.height, left, top, 100 * share, foreign, outsideLit);
    allPass = allPass && foreign == 0 && outsideLit == 0;
    imageSeen = imageSeen || share >= 0.5;
  }
  if (!imageSeen) std::printf("no shot shows most of an image\n");
  return allPass && imageSeen ? 0 : 1;
}
