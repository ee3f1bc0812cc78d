// The six-lane kernel. One iteration, the same in the vector loop and in the
// scalar tail, every operation rounded to double on its own:
//
//   t  = (2.0 * y) * x
//   yy = y * y,  xx = x * x
//   x  = (xx - yy) + cx
//   m  = yy + xx            (|z|^2 of the z that entered the iteration)
//   y  = cy + t
//
// Three LanePairs A, B and C carry two pixels each, lane 0 in the low double
// of their vectors and lane 1 in the high one. A loop turn gives every pixel
// two iterations: the first iterations of A, B and C back to back, each
// keeping its m as the pair's SavedMagnitude, then the second iterations of
// A, B and C, each tested against 4.0. When a test finds an escape, the count
// comes from the lane's Countdown, and is one less when SavedMagnitude shows
// that the untested first iteration had already escaped (the look-back).
// A lane whose pixel is finished takes the next column at once; when no
// column is left, the pixels still in flight finish one lane at a time in
// scalar tails, in the lane order A0, A1, B0, B1, C0, C1.
//
// The loop turn is written in assembly (LoopTurns): it needs all eight
// vector registers of 32-bit x86, and the compiler, given the same turn in
// intrinsics, spills x and y vectors to the stack and runs it at half the
// speed.
#include "kernels/six_lane_kernel.h"

#include "core/scenes.h"

#include <cstddef>
#include <emmintrin.h>

namespace orv {
namespace {

constexpr int32_t Columns = 600;
static_assert(Columns == ImageSize);
constexpr int32_t LaneCount = 6;
constexpr int32_t FirstFreeColumn = LaneCount;  // columns 0..5 start with the row

// Each pair's two Countdowns share one 32-bit CountdownWord, lane 0 in bits
// 0-15 and lane 1 in bits 16-31. A Countdown starts at 2399 and drops by 2 a
// loop turn; it is -1 (0xFFFF) after the 1200th turn, when the pixel has had
// its 2400 iterations, and its top bit is then set.
constexpr uint32_t Lane1Start = static_cast<uint32_t>(CountdownStart) << 16;  // 2399 in lane 1's half
constexpr uint32_t CountdownWordStart = Lane1Start | static_cast<uint32_t>(CountdownStart);  // in both halves
static_assert(CountdownWordStart == 0x095F095F);
constexpr uint32_t TurnDecrement = 0x00020002;        // two iterations in both halves
constexpr uint32_t BelowZeroBits = 0x80008000;        // top bit of either half
constexpr uint32_t Lane0BelowZero = 0x00008000;
constexpr uint32_t Lane1BelowZero = 0x80000000;
constexpr uint32_t Lane0Half = 0x0000FFFF;
constexpr uint32_t Lane1Half = 0xFFFF0000;
// Lane 0 going from 1 to 0xFFFF borrows one from lane 1's half; this gives it back.
constexpr uint32_t BorrowReturn = 0x00010000;
// The first iteration of a turn alone, counted in both halves (at the end of a row).
constexpr uint32_t OneIteration = 0x00010001;

// The test mask has bit 0 set when lane 0 is inside (m <= 4.0), bit 1 for lane 1.
constexpr int BothInside = 3;

// The static copies the worker takes its bailout and doubling pairs from.
alignas(16) const double BailoutPair[2] = {4.0, 4.0};
alignas(16) const double DoublingPair[2] = {2.0, 2.0};

// What of a LanePair the main loop keeps in registers.
struct LanePair {
  __m128d x;           // real part of z, both lanes
  __m128d y;           // imaginary part of z, both lanes
  uint32_t countdown;  // CountdownWord
};

// What the loop turn reads and writes in memory, on 16-byte boundaries for
// the packed operations' memory operands.
struct alignas(16) TurnMemory {
  __m128d cx[3];     // A, B, C: real part of c, both lanes
  __m128d saved[3];  // A, B, C: SavedMagnitude, m of this turn's first iteration
  __m128d cy;        // (cy, cy)
  __m128d doubling;  // (2.0, 2.0)
  __m128d bailout;   // (4.0, 4.0)
};
// The loop turn addresses a pair's cx by the pair's offset alone: the
// assembly has no operand to spare for this one (GCC takes 30 at most).
static_assert(offsetof(TurnMemory, cx) == 0);

// What the six lanes share within one row.
struct RowState {
  int32_t laneColumns[LaneCount];
  int32_t lastStartedColumn;
  uint32_t doneLanes;  // bit i: lane i found no column left
};

// Bit i set when lane i of m is inside: m <= 4.0, an ordered comparison, so
// a value that does not compare counts as escaped.
[[gnu::always_inline]] inline int InsideMask(__m128d m, __m128d four) {
  return _mm_movemask_pd(_mm_cmple_pd(m, four));
}

// The count of a lane found outside by a turn's test: 2399 - h, h being the
// lane's half or -1 (the all-ones word) once it has gone below zero; one less
// when the lane's SavedMagnitude is not inside.
[[gnu::always_inline]] inline uint32_t LoopCount(uint32_t half, bool belowZero, bool savedInside,
                                                 uint32_t allOnes) {
  const int32_t h = belowZero ? static_cast<int32_t>(allOnes) : static_cast<int32_t>(half);
  return static_cast<uint32_t>(CountdownStart - h - (savedInside ? 0 : 1));
}

// cx = PixelStep * column + x0: the product rounded to double, then the sum.
[[gnu::always_inline]] inline double ColumnReal(const SixLaneConstants& k, int32_t column) {
  return k.pixelStep * static_cast<double>(column) + k.x0;
}

// The finishing step of a pair whose test found an escape or a run-out:
// lane 0 first, then lane 1. Each finishing lane writes its count if it
// escaped and takes the next column, or is marked done when none is left.
// Returns true when a lane found no column left: the main loop ends.
[[gnu::always_inline]] inline bool FinishPair(LanePair& p, __m128d& pcx, __m128d saved, int mask, int firstLane,
                                              RowState& row, const SixLaneConstants& k, __m128d cy,
                                              __m128d four, uint32_t* rowBuffer) {
  const int savedInside = InsideMask(saved, four);
  bool noColumnLeft = false;

  // Lane 0.
  const bool escaped0 = (mask & 1) == 0;
  const bool below0 = (p.countdown & Lane0BelowZero) != 0;
  if (escaped0 || below0) {
    if (escaped0) {
      rowBuffer[row.laneColumns[firstLane]] =
          LoopCount(p.countdown & Lane0Half, below0, (savedInside & 1) != 0, k.allOnes);
    }
    if (below0) p.countdown += BorrowReturn;
    const int32_t column = ++row.lastStartedColumn;
    if (column < Columns) {
      row.laneColumns[firstLane] = column;
      // Lane 0 of cx and x becomes the new cx, lane 0 of y becomes cy; lane 1 stays.
      const __m128d c = _mm_set_sd(ColumnReal(k, column));
      pcx = _mm_move_sd(pcx, c);
      p.x = _mm_move_sd(p.x, c);
      p.y = _mm_move_sd(p.y, cy);
      p.countdown = (p.countdown & Lane1Half) | static_cast<uint32_t>(CountdownStart);
    } else {
      row.doneLanes |= 1u << firstLane;
      noColumnLeft = true;
    }
  }

  // Lane 1.
  const bool escaped1 = (mask & 2) == 0;
  const bool below1 = (p.countdown & Lane1BelowZero) != 0;
  if (escaped1 || below1) {
    if (escaped1) {
      rowBuffer[row.laneColumns[firstLane + 1]] =
          LoopCount(p.countdown >> 16, below1, (savedInside & 2) != 0, k.allOnes);
    }
    const int32_t column = ++row.lastStartedColumn;
    if (column < Columns) {
      row.laneColumns[firstLane + 1] = column;
      // Lane 1 of cx and x becomes the new cx, lane 1 of y becomes cy; lane 0 stays.
      const __m128d c = _mm_set_sd(ColumnReal(k, column));
      pcx = _mm_unpacklo_pd(pcx, c);
      p.x = _mm_unpacklo_pd(p.x, c);
      p.y = _mm_unpacklo_pd(p.y, cy);
      p.countdown = (p.countdown & Lane0Half) | Lane1Start;
    } else {
      row.doneLanes |= 2u << firstLane;
      noColumnLeft = true;
    }
  }
  return noColumnLeft;
}

// One lane finished alone, one tested iteration at a time. Its values are
// taken out of the pair's vectors into scalars, so the pair's other lane
// keeps its x, y, SavedMagnitude and Countdown untouched.
void TailLane(const LanePair& p, __m128d pcx, __m128d psaved, int half, int32_t column,
              const SixLaneConstants& k, double cy, uint32_t* rowBuffer) {
  alignas(16) double xs[2], ys[2], cxs[2], saveds[2];
  _mm_store_pd(xs, p.x);
  _mm_store_pd(ys, p.y);
  _mm_store_pd(cxs, pcx);
  _mm_store_pd(saveds, psaved);
  double x = xs[half];
  double y = ys[half];
  const double cx = cxs[half];
  const double saved = saveds[half];
  const double two = k.doubling[0];
  const double four = k.bailout[0];
  int32_t e = static_cast<int32_t>((p.countdown >> (16 * half)) & Lane0Half);
  for (;;) {
    const double t = (two * y) * x;
    const double yy = y * y;
    const double xx = x * x;
    x = (xx - yy) + cx;
    const double m = yy + xx;
    y = cy + t;
    --e;
    if (!(m <= four)) {
      rowBuffer[column] = static_cast<uint32_t>(CountdownStart - e - (saved <= four ? 0 : 1));
      return;
    }
    if (e < 0) return;  // 2400 iterations inside: the entry keeps 2400
  }
}

// One iteration of a pair in the loop turn, x and y in registers, cx, cy and
// 2.0 from memory, xmm6 and xmm7 scratch; leaves m in xmm7:
//   xmm6 = y, xmm6 *= 2.0, xmm6 *= x    t = (2.0 * y) * x
//   y *= y, x *= x, xmm7 = x            yy = y * y, xx = x * x
//   x -= y, x += cx                     x = (xx - yy) + cx
//   xmm7 += y                           m = yy + xx
//   xmm6 += cy, y = xmm6                y = cy + t
#define SIX_LANE_ITERATION(X, Y, CX)              \
  "movapd " Y ", %%xmm6\n\t"                      \
  "mulpd %c[two](%[memory]), %%xmm6\n\t"          \
  "mulpd " X ", %%xmm6\n\t"                       \
  "mulpd " Y ", " Y "\n\t"                        \
  "mulpd " X ", " X "\n\t"                        \
  "movapd " X ", %%xmm7\n\t"                      \
  "subpd " Y ", " X "\n\t"                        \
  "addpd " CX "(%[memory]), " X "\n\t"            \
  "addpd " Y ", %%xmm7\n\t"                       \
  "addpd %c[cy](%[memory]), %%xmm6\n\t"           \
  "movapd %%xmm6, " Y "\n\t"

// The second iteration with its test: the mask of m <= 4.0 (ordered), the
// turn's two iterations off both Countdowns, and out to the finishing step
// unless both lanes are inside and neither half has gone below zero.
#define SIX_LANE_TESTED_ITERATION(X, Y, CX, W, OUT) \
  SIX_LANE_ITERATION(X, Y, CX)                      \
  "cmplepd %c[four](%[memory]), %%xmm7\n\t"         \
  "movmskpd %%xmm7, %[fired]\n\t"                   \
  "subl $%c[turnDecrement], " W "\n\t"              \
  "cmpl $%c[bothInside], %[fired]\n\t"              \
  "jne " OUT "\n\t"                                 \
  "testl $%c[belowZero], " W "\n\t"                 \
  "jnz " OUT "\n\t"

// Where LoopTurns enters the loop turn.
constexpr int EnterAtTurnStart = 0;
constexpr int EnterAtSecondOfB = 1;  // after A's finishing step
constexpr int EnterAtSecondOfC = 2;  // after B's finishing step

// Loop turns until a pair's test fires; returns that pair's index times 4
// plus its test mask. The six x and y vectors stay in six vector registers
// and the three CountdownWords in general registers for as long as it runs
// (all that 32-bit x86 has room for, with two scratch vectors); cx, cy and
// the doubling and bailout pairs are read from memory, the SavedMagnitudes
// written there. The first instruction of the turn lies on a 16-byte
// boundary.
template <int Entry>
[[gnu::always_inline]] inline uint32_t LoopTurns(LanePair& a, LanePair& b, LanePair& c, TurnMemory& memory) {
  uint32_t fired;
  asm(".if %c[entry] == 1\n\t"
      "jmp 2f\n\t"
      ".elseif %c[entry] == 2\n\t"
      "jmp 3f\n\t"
      ".else\n\t"
      "jmp 1f\n\t"
      ".endif\n\t"
      ".p2align 4\n"
      "1:\n\t"  // first iterations of A, B and C, m kept as SavedMagnitude
      SIX_LANE_ITERATION("%[xa]", "%[ya]", "0")
      "movapd %%xmm7, %c[saved](%[memory])\n\t"
      SIX_LANE_ITERATION("%[xb]", "%[yb]", "16")
      "movapd %%xmm7, 16+%c[saved](%[memory])\n\t"
      SIX_LANE_ITERATION("%[xc]", "%[yc]", "32")
      "movapd %%xmm7, 32+%c[saved](%[memory])\n\t"
      // then the tested second iterations of A, B and C
      SIX_LANE_TESTED_ITERATION("%[xa]", "%[ya]", "0", "%[wa]", "4f")
      "2:\n\t"
      SIX_LANE_TESTED_ITERATION("%[xb]", "%[yb]", "16", "%[wb]", "5f")
      "3:\n\t"
      SIX_LANE_TESTED_ITERATION("%[xc]", "%[yc]", "32", "%[wc]", "6f")
      "jmp 1b\n"
      "5:\n\t"
      "orl $4, %[fired]\n\t"  // B fired
      "jmp 4f\n"
      "6:\n\t"
      "orl $8, %[fired]\n"  // C fired
      "4:\n"
      : [xa] "+x"(a.x), [ya] "+x"(a.y), [xb] "+x"(b.x), [yb] "+x"(b.y), [xc] "+x"(c.x), [yc] "+x"(c.y),
        [wa] "+r"(a.countdown), [wb] "+r"(b.countdown), [wc] "+r"(c.countdown), [fired] "=&r"(fired),
        "+m"(memory)
      : [memory] "r"(&memory), [saved] "i"(offsetof(TurnMemory, saved)),
        [cy] "i"(offsetof(TurnMemory, cy)), [two] "i"(offsetof(TurnMemory, doubling)),
        [four] "i"(offsetof(TurnMemory, bailout)), [entry] "i"(Entry),
        [turnDecrement] "i"(TurnDecrement), [belowZero] "i"(BelowZeroBits), [bothInside] "i"(BothInside)
      : "xmm6", "xmm7", "cc");
  return fired;
}

#undef SIX_LANE_TESTED_ITERATION
#undef SIX_LANE_ITERATION

}  // namespace

void PrepareSixLaneConstants(SixLaneConstants& constants, double x0, double pixelStep) {
  _mm_store_pd(constants.bailout, _mm_load_pd(BailoutPair));
  _mm_store_pd(constants.doubling, _mm_load_pd(DoublingPair));
  constants.laneOffsets[0] = 0.0;
  constants.laneOffsets[1] = pixelStep;
  constants.pairStride[0] = pixelStep + pixelStep;
  constants.pairStride[1] = pixelStep + pixelStep;
  constants.allOnes = 0xFFFFFFFFu;
  constants.x0 = x0;
  constants.pixelStep = pixelStep;
}

void SixLaneKernel(const SixLaneConstants& k, double cy, uint32_t* rowBuffer) {
  TurnMemory memory;
  memory.cy = _mm_set1_pd(cy);
  memory.doubling = _mm_load_pd(k.doubling);
  memory.bailout = _mm_load_pd(k.bailout);
  const __m128d four = memory.bailout;
  const __m128d stride = _mm_load_pd(k.pairStride);

  // Columns 0..5 by additions: (x0, x0) + LaneOffsets, then + PairStride twice.
  memory.cx[0] = _mm_add_pd(_mm_set1_pd(k.x0), _mm_load_pd(k.laneOffsets));
  memory.cx[1] = _mm_add_pd(memory.cx[0], stride);
  memory.cx[2] = _mm_add_pd(memory.cx[1], stride);
  LanePair a = {memory.cx[0], memory.cy, CountdownWordStart};  // z1 = c
  LanePair b = {memory.cx[1], memory.cy, CountdownWordStart};
  LanePair c = {memory.cx[2], memory.cy, CountdownWordStart};
  for (__m128d& saved : memory.saved) saved = _mm_setzero_pd();
  RowState row = {{0, 1, 2, 3, 4, 5}, FirstFreeColumn - 1, 0};

  // The main loop. The loop turns run in LoopTurns, which returns when a
  // pair's test fires; its finishing step runs here, and the turn goes on
  // with the next pair's second iteration.
  int lastPair;
  uint32_t fired = LoopTurns<EnterAtTurnStart>(a, b, c, memory);
  for (;;) {
    const int pair = static_cast<int>(fired >> 2);
    const int mask = static_cast<int>(fired & BothInside);
    if (pair == 0) {
      if (FinishPair(a, memory.cx[0], memory.saved[0], mask, 0, row, k, memory.cy, four, rowBuffer)) {
        lastPair = 0;
        break;
      }
      fired = LoopTurns<EnterAtSecondOfB>(a, b, c, memory);
    } else if (pair == 1) {
      if (FinishPair(b, memory.cx[1], memory.saved[1], mask, 2, row, k, memory.cy, four, rowBuffer)) {
        lastPair = 1;
        break;
      }
      fired = LoopTurns<EnterAtSecondOfC>(a, b, c, memory);
    } else {
      if (FinishPair(c, memory.cx[2], memory.saved[2], mask, 4, row, k, memory.cy, four, rowBuffer)) {
        lastPair = 2;
        break;
      }
      fired = LoopTurns<EnterAtTurnStart>(a, b, c, memory);
    }
  }
  LanePair pairs[3] = {a, b, c};

  // End of row. The pairs after the last one have had this turn's first
  // iteration but not its second: count it. The last pair and those before it
  // have passed this turn's test; their saved values must not be looked back at.
  for (int i = 0; i < 3; ++i) {
    if (i > lastPair) {
      pairs[i].countdown -= OneIteration;
    } else {
      memory.saved[i] = _mm_setzero_pd();
    }
  }

  // The tails, in the lane order A0, A1, B0, B1, C0, C1.
  for (int lane = 0; lane < LaneCount; ++lane) {
    if (row.doneLanes & (1u << lane)) continue;
    const int pair = lane / 2;
    TailLane(pairs[pair], memory.cx[pair], memory.saved[pair], lane % 2, row.laneColumns[lane], k, cy, rowBuffer);
  }
}

}  // namespace orv
