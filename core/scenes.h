// The fixed data every frame is made of: the eight scenes, the geometry that
// turns a pixel into a point c of the complex plane, and the colours.
#pragma once

#include <array>
#include <cstdint>

namespace orv {

inline constexpr int ImageSize = 600;          // columns and rows of a scene
inline constexpr int FrameWidth = 800;         // pixels of a frame row
inline constexpr int FrameHeight = 600;        // rows of a frame
inline constexpr int MarginPixels = 100;       // left margin of the image
inline constexpr int MarginBytes = MarginPixels * 4;
inline constexpr uint32_t IterationLimit = 2400;
// Where a kernel's per-pixel Countdown starts: a pixel whose Countdown stands
// at n has performed CountdownStart - n iterations, and has reached the limit
// once n is below zero.
inline constexpr int32_t CountdownStart = static_cast<int32_t>(IterationLimit) - 1;
inline constexpr double BailoutSquared = 4.0;
inline constexpr int SceneCount = 8;

// One view: x0 is the real part of column 0, y0 the imaginary part of row 0;
// x1 serves only for the width abs(x1 - x0).
struct Scene {
  double x0;
  double x1;
  double y0;
};

extern const Scene SceneTable[SceneCount];

// The distance between neighbouring pixels, across and down.
double PixelStep(const Scene& scene);

// cx = step * column + x0 and cy = step * row + y0: a product rounded to
// double, then a sum rounded to double (never a fused multiply-add).
double PixelCoordinate(double step, int32_t index, double origin);

inline constexpr int PaletteSize = 240;
inline constexpr int ColourCount = IterationLimit + 1;

// 0x00RRGGBB colours: a 60-entry gradient four times over, one entry differing.
extern const std::array<uint32_t, PaletteSize> Palette;

// Indexed by escape count: the palette ten times over, entry 2400 black.
extern uint32_t ColourTable[ColourCount];

void BuildColourTable();

}  // namespace orv
