#include "core/scenes.h"

#include <array>
#include <bit>
#include <cmath>

namespace orv {
namespace {

constexpr double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

}  // namespace

// Each value is given by its IEEE-754 bit pattern, which settles it exactly.
const Scene SceneTable[SceneCount] = {
    {FromBits(0xBFF434D4C6534D3C), FromBits(0xBFF4310249DEDBAA), FromBits(0x3FDA1798495DA386)},
    {FromBits(0xBFE77E0478E6CBF0), FromBits(0xBFE7814B55442F78), FromBits(0x3FCA97EEC50A1B10)},
    {FromBits(0xBFE7CBE65B9A8D73), FromBits(0xBFE7C7E01B936A65), FromBits(0x3FC0DA27439CFE73)},
    {FromBits(0xBFE4404FE18DE4F0), FromBits(0xBFE4390A79C6CE47), FromBits(0x3FD9A3CBDE444D62)},
    {FromBits(0xBFE44FF6ECCDFEC0), FromBits(0xBFE38B62F0A3192F), FromBits(0x3FD89620CC90659E)},
    {FromBits(0xBFE7B45ED8F721FA), FromBits(0xBFE776F09A29BA3C), FromBits(0x3FCA2E155D5682C5)},
    {FromBits(0xBFBC37659CE7D7C0), FromBits(0xBFB86CB966BE7AFA), FromBits(0x3FEE59A30984E400)},
    {FromBits(0xC002000000000000), FromBits(0x4002000000000000), FromBits(0xC002000000000000)},
};

double PixelStep(const Scene& scene) {
  return std::fabs(scene.x1 - scene.x0) / ImageSize;
}

double PixelCoordinate(double step, int32_t index, double origin) {
  return step * static_cast<double>(index) + origin;
}

namespace {

// The gradient is a closed loop of straight ramps: pale yellow (0) through
// ochre to dark red (19), to blue (35), up to near-white (50) and back.
constexpr uint32_t Gradient[60] = {
    0xD4D484, 0xD0D078, 0xCCCC6C, 0xC8C860, 0xC4C454, 0xC4BC3C, 0xC0B038, 0xBCA434,
    0xB89830, 0xB48C2C, 0xB08028, 0xAC7424, 0xA86820, 0xA45C1C, 0xA05018, 0x9C4414,
    0x983810, 0x942C0C, 0x902008, 0x8C1404, 0x8C1410, 0x881C1C, 0x842428, 0x802C34,
    0x7C3440, 0x783C4C, 0x744458, 0x704C64, 0x6C5470, 0x685C7C, 0x646488, 0x606C94,
    0x5C74A0, 0x587CAC, 0x5484B8, 0x508CC4, 0x5C8CC8, 0x6894CC, 0x749CD0, 0x80A4D4,
    0x8CACD8, 0x98B4DC, 0xA4BCE0, 0xB0C4E4, 0xBCCCE8, 0xC8D4EC, 0xD4DCF0, 0xE0E4F4,
    0xECECF8, 0xF8F4FC, 0xFCFCFC, 0xF8F8F0, 0xF4F4E4, 0xF0F0D8, 0xECECCC, 0xE8E8C0,
    0xE4E4B4, 0xE0E0A8, 0xDCDC9C, 0xD8D890,
};

// The gradient four times over, with entry 130 alone set apart.
constexpr std::array<uint32_t, PaletteSize> MakePalette() {
  std::array<uint32_t, PaletteSize> palette{};
  for (int k = 0; k < PaletteSize; ++k) palette[k] = Gradient[k % 60];
  palette[130] = 0xB08000;
  return palette;
}

}  // namespace

constinit const std::array<uint32_t, PaletteSize> Palette = MakePalette();

uint32_t ColourTable[ColourCount];

void BuildColourTable() {
  for (int repeat = 0; repeat < 10; ++repeat) {
    for (int k = 0; k < PaletteSize; ++k) ColourTable[repeat * PaletteSize + k] = Palette[k];
  }
  ColourTable[IterationLimit] = 0;
}

}  // namespace orv
