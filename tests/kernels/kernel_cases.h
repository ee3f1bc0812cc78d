// The cases every row kernel is held to: figures the scenes are known by,
// pixels named by their counts, rows of one repeated point and the rows
// whose ends drive the kernels' tails. Shared by the kernels' tests; the
// counts hold for every kernel (the pixels named lie beyond column 5, where
// the kernels' real parts agree).
#pragma once

#include <array>
#include <cstdint>

#include "core/scenes.h"
#include "tests/support/scene_sums.h"

namespace orv::kernel_cases {

// A row buffer with guard words on both sides, to catch a write outside it;
// its entries filled with `fill` (2400, as the worker fills them, unless a
// test asks otherwise).
struct GuardedRow {
  static constexpr uint32_t Guard = 0xA5A5A5A5u;
  static constexpr int GuardWords = 16;
  std::array<uint32_t, GuardWords + ImageSize + GuardWords> words;

  explicit GuardedRow(uint32_t fill = IterationLimit) {
    words.fill(Guard);
    for (int c = 0; c < ImageSize; ++c) entries()[c] = fill;
  }
  uint32_t* entries() { return words.data() + GuardWords; }
  uint32_t operator[](int column) const { return words[GuardWords + column]; }
  bool guardsIntact() const {
    for (int i = 0; i < GuardWords; ++i) {
      if (words[i] != Guard || words[GuardWords + ImageSize + i] != Guard) return false;
    }
    return true;
  }
};

// One pass over the eight scenes, every real part by the product rule
// PixelStep * column + x0 (the scenes' own sums: scene_sums::ProductRule).
inline constexpr uint32_t ProductRulePassTotal = scene_sums::ProductRulePassTotal;
// Pixels of scene 7 that reach the limit.
inline constexpr int SceneSevenLimitPixels = 26882;

// Pixels whose counts lie where a kernel's tests, finishes and limit meet.
struct NamedPixel {
  const char* what;
  int scene, row, column;
  uint32_t count;
};
inline constexpr NamedPixel NamedPixels[] = {
    // |z|^2 first above 4.0 at iteration 2: the second iteration of a pair
    // kernel's first turn, found without a look-back.
    {"count 2", 7, 34, 282, 2},
    // First above 4.0 at iteration 2399: for a pair kernel, found in turn
    // 1200 and looked back from 2400.
    {"escape at 2399", 4, 44, 189, 2399},
    {"escape at 2399", 4, 168, 224, 2399},
    {"escape at 2399", 4, 586, 583, 2399},
    // At iteration 2400 itself: the same count as a pixel that never escapes.
    {"escape at 2400", 4, 108, 245, 2400},
    {"escape at 2400", 4, 287, 343, 2400},
    {"escape at 2400", 4, 487, 328, 2400},
    // At iteration 2401: the pixel reaches the limit first and keeps 2400.
    {"escape at 2401", 0, 226, 438, 2400},
    // Six-lane borrow: lane A0 (column 335) goes below zero and escapes at
    // 2400 while lane A1 is in the middle of column 343, whose Countdown must
    // count its own turns.
    {"borrow, lane 0", 1, 383, 335, 2400},
    {"borrow, lane 1", 1, 383, 343, 745},
    // Six-lane, one turn: A0 (column 384) reaches the limit, A1 (column 498)
    // escapes; both take new columns in that turn, 502 and 503.
    {"limit lane", 0, 146, 384, 2400},
    {"escaping lane", 0, 146, 498, 36},
    {"lane 0's new column", 0, 146, 502, 36},
    {"lane 1's new column", 0, 146, 503, 36},
};

// Rows of one repeated point (PixelStep 0, or so small that the points agree
// in their counts), with counts worked out by hand.
struct OnePointRow {
  double x0, step, cy;
  uint32_t count;
  const char* why;
};
inline constexpr OnePointRow OnePointRows[] = {
    {3.0, 0.0, 0.0, 1, "|c|^2 = 9"},
    {2.0, 0.0, 0.0, 2, "|z1|^2 = 4 exactly does not escape; z2 = 6"},
    {0.0, 0.0, 2.0, 2, "|z1|^2 = 4 exactly; z2 = -4 + 2i"},
    {-2.0, 0.0, 0.0, 2400, "|z|^2 = 4 exactly at every iteration, never above"},
    {-0.5, 1e-9, 0.0, 2400, "inside the main cardioid"},
    {0.0, 0.0, 0.0, 2400, "the origin stays at 0"},
};

// Rows by where they end in the pair kernel: the slot whose pixel finishes
// alone in the tail, its column and how many iterations it had performed
// when the tail began (-1 where not known beforehand).
struct PairRowEnd {
  char slot;
  int column;
  int iterationsDone;
};
struct RowEndRow {
  int scene, row;
  PairRowEnd end;
};
inline constexpr RowEndRow RowEndRows[] = {
    {0, 0, {'A', -1, -1}}, {0, 3, {'A', -1, -1}}, {0, 4, {'A', -1, -1}},
    {0, 1, {'B', -1, -1}}, {0, 2, {'B', -1, -1}}, {0, 6, {'B', -1, -1}},
    {7, 124, {'A', 599, 0}},  // A starts column 599 in the turn B's finish ends the loop
    {7, 0, {'B', 599, 1}},    // B enters the tail after a single iteration
};

}  // namespace orv::kernel_cases
