// Scenes, pixel geometry and colours against their figures, written out here
// apart from core/scenes.cpp.
#include <gtest/gtest.h>

#include <bit>

#include "core/scenes.h"

namespace orv {
namespace {

// Pins the numbers a picture is made of: where each pixel lies and which colour each count gets.
// The geometry tests take a scene from SceneTable, derive its step with PixelStep and feed that to
// PixelCoordinate for both axes. They compare through Bits, since a change in the last bit of a
// coordinate should fail, and == would let -0.0 pass for 0.0. The colour tests check Palette
// first, then the ColourTable that BuildColourTable fills from it.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

// Scene 7 shows the figures by hand: 4.5 / 600 gives a step of 0.0075, and column 599 lies at
// -2.25 + 599 * 0.0075 = 2.2425, one step short of 2.25. The literal ends in ...4999999999997
// because of rounding, which is part of what is pinned.
TEST(Scenes, PixelStepsAndEdgesMatchTheirDefinition) {
  struct Row {
    uint64_t stepBits;
    double firstReal, lastReal, firstImaginary, lastImaginary;
  };
  // PixelStep bits, then column 0 / column 599 real parts and row 0 / row 599 imaginary parts.
  const Row rows[SceneCount] = {
      {0x3EBA17CC7DE89630, -1.2628982302747565, -1.2619666284246895, 0.4076901165449772, 0.40862171839504424},
      {0x3EA65E9F80F28F5C, -0.7341329919203172, -0.7337336585869839, 0.20776161786144387, 0.20816095119477715},
      {0x3EAB792C904B7777, -0.743640116609113, -0.7431496738441699, 0.13165751267841905, 0.13214795544336222},
      {0x3EB8D198D7579630, -0.6328505902630734, -0.6319644823227348, 0.4006223364424014, 0.40150844438274},
      {0x3F04F7E448D7A23D, -0.6347612977114849, -0.6108049456105549, 0.3841630933471495, 0.4081194454480796},
      {0x3EEA35DD5B0D8B18, -0.7407678830723505, -0.7332815230408098, 0.20453135545269255, 0.2120177154842333},
      {0x3EF9E2757F6575EC, -0.11022029, -0.09543368548333332, 0.948442, 0.9632286045166667},
      {0x3F7EB851EB851EB8, -2.25, 2.2424999999999997, -2.25, 2.2424999999999997},
  };
  for (int i = 0; i < SceneCount; ++i) {
    SCOPED_TRACE(i);
    const Scene& scene = SceneTable[i];
    const double step = PixelStep(scene);
    EXPECT_EQ(Bits(step), rows[i].stepBits);
    EXPECT_EQ(Bits(PixelCoordinate(step, 0, scene.x0)), Bits(rows[i].firstReal));
    EXPECT_EQ(Bits(PixelCoordinate(step, 599, scene.x0)), Bits(rows[i].lastReal));
    EXPECT_EQ(Bits(PixelCoordinate(step, 0, scene.y0)), Bits(rows[i].firstImaginary));
    EXPECT_EQ(Bits(PixelCoordinate(step, 599, scene.y0)), Bits(rows[i].lastImaginary));
  }
}

// The stored step is slightly below 0.0075, so 300 * step reaches 2.25 only by rounding, and
// adding -2.25 then gives exactly +0.0. A fused multiply-add would skip that rounding and leave
// about -8.3e-17.
TEST(Scenes, SceneSevenCentreIsTheOrigin) {
  const Scene& scene = SceneTable[7];
  const double step = PixelStep(scene);
  EXPECT_EQ(Bits(PixelCoordinate(step, 300, scene.x0)), Bits(0.0));
  EXPECT_EQ(Bits(PixelCoordinate(step, 300, scene.y0)), Bits(0.0));
}

TEST(Scenes, SceneOneGrowsRightwardsOfX0ThoughX1LiesLeftOfIt) {
  const Scene& scene = SceneTable[1];
  // The test has a point only while the table keeps x1 left of x0, so it stops here if that
  // changes.
  ASSERT_LT(scene.x1, scene.x0);
  const double step = PixelStep(scene);
  double previous = PixelCoordinate(step, 0, scene.x0);
  for (int c = 1; c < ImageSize; ++c) {
    const double real = PixelCoordinate(step, c, scene.x0);
    EXPECT_GT(real, previous) << c;
    EXPECT_GT(real, scene.x1) << c;
    previous = real;
  }
}

// For k below 60 the loop compares an entry with itself; those values are pinned by the gradient
// test. Entry 130 would repeat entry 10, as 130 % 60 = 10, but has 0x00 instead of 0x28 in its
// lowest byte.
TEST(Colours, PaletteDiffersFromTheGradientAtEntry130Alone) {
  for (int k = 0; k < PaletteSize; ++k) {
    if (k == 130) continue;
    EXPECT_EQ(Palette[k], Palette[k % 60]) << k;
  }
  EXPECT_EQ(Palette[130], 0xB08000u);
  EXPECT_EQ(Palette[10], 0xB08028u);
  EXPECT_EQ(Palette[70], 0xB08028u);
  EXPECT_EQ(Palette[190], 0xB08028u);
  // The ramp ends the gradient is described by in core/scenes.cpp.
  EXPECT_EQ(Palette[0], 0xD4D484u);
  EXPECT_EQ(Palette[19], 0x8C1404u);
  EXPECT_EQ(Palette[35], 0x508CC4u);
  EXPECT_EQ(Palette[50], 0xFCFCFCu);
  EXPECT_EQ(Palette[59], 0xD8D890u);
}

TEST(Colours, GradientIsTheDefinedOne) {
  // The 60 gradient entries, ten to a line; Palette[0..59] is the gradient
  // itself, entry 130 the one exception further on.
  const uint32_t gradient[60] = {
      0xD4D484, 0xD0D078, 0xCCCC6C, 0xC8C860, 0xC4C454, 0xC4BC3C, 0xC0B038, 0xBCA434, 0xB89830, 0xB48C2C,
      0xB08028, 0xAC7424, 0xA86820, 0xA45C1C, 0xA05018, 0x9C4414, 0x983810, 0x942C0C, 0x902008, 0x8C1404,
      0x8C1410, 0x881C1C, 0x842428, 0x802C34, 0x7C3440, 0x783C4C, 0x744458, 0x704C64, 0x6C5470, 0x685C7C,
      0x646488, 0x606C94, 0x5C74A0, 0x587CAC, 0x5484B8, 0x508CC4, 0x5C8CC8, 0x6894CC, 0x749CD0, 0x80A4D4,
      0x8CACD8, 0x98B4DC, 0xA4BCE0, 0xB0C4E4, 0xBCCCE8, 0xC8D4EC, 0xD4DCF0, 0xE0E4F4, 0xECECF8, 0xF8F4FC,
      0xFCFCFC, 0xF8F8F0, 0xF4F4E4, 0xF0F0D8, 0xECECCC, 0xE8E8C0, 0xE4E4B4, 0xE0E0A8, 0xDCDC9C, 0xD8D890,
  };
  for (int k = 0; k < 60; ++k) EXPECT_EQ(Palette[k], gradient[k]) << k;
}

TEST(Colours, ColourTableEntries) {
  BuildColourTable();
  struct Case {
    int index;
    uint32_t colour;
  };
  // The cases fit a palette of 240 entries: 370 = 130 + 240 and 2290 = 130 + 9 * 240 both give the
  // odd entry. Index 2400 would start another repeat with 0xD4D484, but is black.
  const Case cases[] = {
      {1, 0xD0D078},    {240, 0xD4D484},  {2399, 0xD8D890}, {2400, 0x000000},  // ends and black
      {130, 0xB08000},  {370, 0xB08000},  {1330, 0xB08000}, {2290, 0xB08000},  // the odd entry recurs
      {10, 0xB08028},   {250, 0xB08028},  {2170, 0xB08028},                    // its gradient twin
  };
  for (const Case& c : cases) EXPECT_EQ(ColourTable[c.index], c.colour) << c.index;
  for (int n = 0; n < 2400; ++n) ASSERT_EQ(ColourTable[n], Palette[n % PaletteSize]) << n;
  // The top byte must stay zero over the whole table, the black end included.
  for (int n = 0; n < ColourCount; ++n) ASSERT_EQ(ColourTable[n] >> 24, 0u) << n;
}

}  // namespace
}  // namespace orv
