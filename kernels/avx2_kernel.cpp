// The AVX2 kernel. This file alone is compiled with -mavx2 (no FMA).
//
//   z1 = c = (cx, cy), z(k+1) = z(k)^2 + c; the count of a pixel is the first
//   k <= 2400 with |z(k)|^2 > 4.0, and 2400 when there is none.
//
// One iteration, every operation rounded to double on its own:
//
//   xx = x * x,  yy = y * y,  xy = x * y
//   m  = xx + yy             (|z|^2 of the z that entered the iteration)
//   x  = (xx - yy) + cx
//   y  = xy * 2.0 + cy       (xy * 2.0 is bit for bit xy + xy)
//
// Six vectors of four lanes carry 24 pixels, each lane on its own: the row
// algorithm of kernels/refilled_lanes_x86.h (a step gives every lane one tested
// iteration; a finished lane writes its count and takes the next column at
// once; one step counter, a start step per lane and the deadline, the
// earliest start + 2399, stand for 24 iteration counters), with its step and
// its refills written in assembly (Steps): the twelve x and y vectors stay
// in registers from one refill to the next, and a refill is some thirty
// instructions on the spot instead of a return to C++ and back, which cost
// about a fifth of the time. At a deadline the lanes that have reached the
// limit are finished there too, with those found outside; only a lane
// parked and a refill that crosses into the next row return to C++.
//
// The kernel runs the worker's row loop itself (Avx2Rows), so that lanes
// run on from one row into the next, as the AVX-512 kernel does: column c of
// the worker's row q (in the order claimed) is ticket 1024 q + c, its count
// goes to entry ticket mod 8192 of eight rows' buffers, each lane keeps its
// ticket and its cy, and a row is finished once no lane holds a ticket of it
// or of a row before it. The row after the one being handed out is claimed
// ahead where its buffer is free; the lanes that find no ticket are parked.
//
// The test of m > 4.0 is a signed 64-bit integer compare of the bit patterns
// (exact, as m >= +0), which runs beside the floating-point adds; the 2.0 is
// read from memory, so that the compiler cannot turn xy * 2.0 into an add.
#include "kernels/avx2_kernel.h"

#include <immintrin.h>

#include <cstddef>

#include "core/scenes.h"

namespace orv {
namespace {

constexpr int VectorCount = 6;  // 12 of the 16 ymm registers for x and y, 4 for scratch
constexpr int Lanes = 4;
constexpr int LaneCount = VectorCount * Lanes;
constexpr int32_t Columns = ImageSize;
constexpr int32_t LastIteration = IterationLimit - 1;  // a lane started at s reaches the limit at s + 2399
constexpr int32_t Parked = 1 << 30;  // start of a lane with no column left: never at the limit

// The row's state in memory, which the assembly reads through one base
// register. x and y are loaded into ymm0 .. ymm11 when Steps starts and
// stored back when it returns (for a claim, a lane parked, or the row's end).
struct alignas(32) RowState {
  __m256d x[VectorCount];
  __m256d y[VectorCount];
  __m256d cx[VectorCount];  // each lane's cx; 0 in a parked lane
  __m256d cy[VectorCount];  // the row's cy; 0 in a parked lane
  __m256d rowCy;            // the row's cy in every lane
  __m256d doubling;         // 2.0 in every lane
  __m256d four;             // 4.0 in every lane
  int64_t oneLane[Lanes][Lanes];  // oneLane[l]: all ones in lane l, zeros elsewhere
  double pixelStep;
  double x0;
  uint32_t* rowBuffer;  // the rows' buffers, entry ticket mod 8192
  int64_t next;      // the next ticket to hand out
  int64_t running;   // lanes not parked
  int64_t deadline;  // the step at which the earliest-started lane reaches the limit
  int32_t column[LaneCount];  // each lane's ticket
  int32_t start[LaneCount];  // the step of the lane's first iteration
  int64_t limit;             // the first ticket past the rows claimed
  __m256d nextRowCy;         // the cy of the row claimed after the one handed out
  int64_t ending;            // set where a finish ends the steps (a claim, a lane parked)
};

// Where the assembly finds them.
#define AVX2_AT_X "0"
#define AVX2_AT_Y "192"
#define AVX2_AT_CX "384"
#define AVX2_AT_CY "576"
#define AVX2_AT_ROWCY "768"
#define AVX2_AT_DOUBLING "800"
#define AVX2_AT_FOUR "832"
#define AVX2_AT_ONELANE "864"
#define AVX2_AT_PIXELSTEP "992"
#define AVX2_AT_X0 "1000"
#define AVX2_AT_ROWBUFFER "1008"
#define AVX2_AT_NEXT "1016"
#define AVX2_AT_RUNNING "1024"
#define AVX2_AT_DEADLINE "1032"
#define AVX2_AT_COLUMN "1040"
#define AVX2_AT_START "1136"
#define AVX2_AT_LIMIT "1232"
#define AVX2_AT_NEXTROWCY "1248"
#define AVX2_AT_ENDING "1280"
static_assert(offsetof(RowState, x) == 0 && offsetof(RowState, y) == 192 && offsetof(RowState, cx) == 384 &&
              offsetof(RowState, cy) == 576 && offsetof(RowState, rowCy) == 768 &&
              offsetof(RowState, doubling) == 800 && offsetof(RowState, four) == 832 &&
              offsetof(RowState, oneLane) == 864 && offsetof(RowState, pixelStep) == 992 &&
              offsetof(RowState, x0) == 1000 && offsetof(RowState, rowBuffer) == 1008 &&
              offsetof(RowState, next) == 1016 && offsetof(RowState, running) == 1024 &&
              offsetof(RowState, deadline) == 1032 && offsetof(RowState, column) == 1040 &&
              offsetof(RowState, start) == 1136 && offsetof(RowState, limit) == 1232 &&
              offsetof(RowState, nextRowCy) == 1248 && offsetof(RowState, ending) == 1280);
#define AVX2_COLUMNS "600"
#define AVX2_PARKED "0x40000000"
#define AVX2_ENTRY_BITS "8191"
#define AVX2_COLUMN_BITS "1023"
#define AVX2_ROW_GAP "424"
#define AVX2_LAST_ITERATION "2399"
static_assert(Columns == 600 && Parked == 0x40000000 && LastIteration == 2399);

// x and y of vector V live in ymm(2V) and ymm(2V + 1).
#define AVX2_X0 "%%ymm0"
#define AVX2_Y0 "%%ymm1"
#define AVX2_X1 "%%ymm2"
#define AVX2_Y1 "%%ymm3"
#define AVX2_X2 "%%ymm4"
#define AVX2_Y2 "%%ymm5"
#define AVX2_X3 "%%ymm6"
#define AVX2_Y3 "%%ymm7"
#define AVX2_X4 "%%ymm8"
#define AVX2_Y4 "%%ymm9"
#define AVX2_X5 "%%ymm10"
#define AVX2_Y5 "%%ymm11"

// x and y of vector V live in ymm(2V) and ymm(2V + 1); the lanes found
// outside by its last test wait in P(V) until the vector's next test.
#define AVX2_P0 "%%ecx"
#define AVX2_P1 "%%edx"
#define AVX2_P2 "%%r12d"
#define AVX2_P3 "%%r13d"
#define AVX2_P4 "%%r14d"
#define AVX2_P5 "%%r15d"

// One step of vector V (registers X, Y, pending lanes P):
//   ymm13 = xx, ymm14 = yy, Y = xy, ymm15 = m, X = xx - yy, Y = xy * 2.0,
//   X += cx, Y += cy, ymm15 = (m > 4.0 as integers);
// then the lanes of the step before: to the vector's refill if any was
// outside, which comes back with this step's lanes in P; else P = this
// step's lanes. The branch tests a value made a step earlier, so it is
// settled as soon as it is issued, while the steps before it still keep the
// multipliers and adders busy: a lane that escaped costs little more than
// its refill, and one extra iteration of its dropped z (a few hundred at
// most in size, as its |z| was at most a little above 2 the step before).
#define AVX2_STEP(V, X, Y, P)                                       \
  "vmulpd " X ", " X ", %%ymm13\n\t"                                \
  "vmulpd " Y ", " Y ", %%ymm14\n\t"                                \
  "vmulpd " Y ", " X ", " Y "\n\t"                                  \
  "vaddpd %%ymm14, %%ymm13, %%ymm15\n\t"                            \
  "vsubpd %%ymm14, %%ymm13, " X "\n\t"                              \
  "vmulpd " AVX2_AT_DOUBLING "(%[s]), " Y ", " Y "\n\t"             \
  "vaddpd " AVX2_AT_CX "+32*" #V "(%[s]), " X ", " X "\n\t"         \
  "vaddpd " AVX2_AT_CY "+32*" #V "(%[s]), " Y ", " Y "\n\t"         \
  "vpcmpgtq " AVX2_AT_FOUR "(%[s]), %%ymm15, %%ymm15\n\t"           \
  "testl " P ", " P "\n\t"                                          \
  "jnz .Lavx2_refill" #V "_%=\n\t"                                  \
  "vmovmskpd %%ymm15, " P "\n"                                      \
  ".Lavx2_back" #V "_%=:\n\t"

// The finish of vector V's lanes in P, lane by lane (lane l in r9): the
// count into the entry of the lane's ticket; then the next ticket, cx =
// PixelStep * column + x0 in x and cx and its row's cy in y and cy (where
// the ticket after it is past the row's last column and the next row is
// claimed, the next ticket is that row's first, and the steps end after
// this one for a claim); or, with no ticket left, c = z = 0 (which never
// escapes), the lane parked and the steps ended after this one. KIND
// refill: in the step after the lanes' test, g; their count is g - start
// and the new columns start at g + 1; this step's test of the refilled
// lanes is dropped and the others wait in P. KIND flush: at the deadline
// or where the steps end, right after the test at step g; the count is
// g - start + 1, the new columns start at g + 1, and P is left empty; a
// finish that ends the steps sets `ending`. ymm12 holds the lane's mask,
// ymm13 the new cx, ymm14 scratch; r8 to r11 scratch.
#define AVX2_FINISH(KIND, BACK, FLUSH, V, X, Y, P)                              \
  "movl " P ", %%r8d\n"                                                        \
  ".Lavx2_" #KIND "Lane" #V "_%=:\n\t"                                          \
  "bsfl %%r8d, %%r9d\n\t"                                                      \
  "movl %k[g], %%r10d\n\t"                                                     \
  "subl " AVX2_AT_START "+16*" #V "(%[s],%%r9,4), %%r10d\n\t"                   \
  "addl $" #FLUSH ", %%r10d\n\t"                                               \
  "movl " AVX2_AT_COLUMN "+16*" #V "(%[s],%%r9,4), %%r11d\n\t"                \
  "andl $" AVX2_ENTRY_BITS ", %%r11d\n\t"                                      \
  "shlq $2, %%r11\n\t"                                                         \
  "addq " AVX2_AT_ROWBUFFER "(%[s]), %%r11\n\t"                                \
  "movl %%r10d, (%%r11)\n\t"                                                   \
  "movl %%r9d, %%r11d\n\t"                                                     \
  "shll $5, %%r11d\n\t"                                                        \
  "vmovdqa " AVX2_AT_ONELANE "(%[s],%%r11), %%ymm12\n\t"                       \
  "movq " AVX2_AT_NEXT "(%[s]), %%r10\n\t"                                     \
  "cmpq " AVX2_AT_LIMIT "(%[s]), %%r10\n\t"                                   \
  "jge .Lavx2_" #KIND "Park" #V "_%=\n\t"                                       \
  "movl %%r10d, " AVX2_AT_COLUMN "+16*" #V "(%[s],%%r9,4)\n\t"                 \
  "movl %%r10d, %%r11d\n\t"                                                    \
  "andl $" AVX2_COLUMN_BITS ", %%r11d\n\t"                                     \
  "vcvtsi2sdl %%r11d, %%xmm13, %%xmm13\n\t"                                    \
  "vblendvpd %%ymm12, " AVX2_AT_ROWCY "(%[s]), " Y ", " Y "\n\t"               \
  "vmovapd " AVX2_AT_CY "+32*" #V "(%[s]), %%ymm14\n\t"                        \
  "vblendvpd %%ymm12, " AVX2_AT_ROWCY "(%[s]), %%ymm14, %%ymm14\n\t"           \
  "vmovapd %%ymm14, " AVX2_AT_CY "+32*" #V "(%[s])\n\t"                        \
  "addq $1, %%r10\n\t"                                                         \
  "leal -" AVX2_COLUMNS "(%%r10), %%r11d\n\t"                                   \
  "testl $" AVX2_COLUMN_BITS ", %%r11d\n\t"                                    \
  "jnz .Lavx2_" #KIND "Taken" #V "_%=\n\t"                                      \
  "cmpq " AVX2_AT_LIMIT "(%[s]), %%r10\n\t"                                   \
  "jge .Lavx2_" #KIND "Taken" #V "_%=\n\t"                                      \
  "addq $" AVX2_ROW_GAP ", %%r10\n\t"                                           \
  "vmovapd " AVX2_AT_NEXTROWCY "(%[s]), %%ymm14\n\t"                           \
  "vmovapd %%ymm14, " AVX2_AT_ROWCY "(%[s])\n\t"                               \
  "movq %[g], " AVX2_AT_DEADLINE "(%[s])\n\t"                                  \
  "movq $1, " AVX2_AT_ENDING "(%[s])\n"                                         \
  ".Lavx2_" #KIND "Taken" #V "_%=:\n\t"                                         \
  "movq %%r10, " AVX2_AT_NEXT "(%[s])\n\t"                                     \
  "leal 1(%k[g]), %%r10d\n\t"                                                  \
  "movl %%r10d, " AVX2_AT_START "+16*" #V "(%[s],%%r9,4)\n\t"                  \
  "vmulsd " AVX2_AT_PIXELSTEP "(%[s]), %%xmm13, %%xmm13\n\t"                   \
  "vaddsd " AVX2_AT_X0 "(%[s]), %%xmm13, %%xmm13\n\t"                          \
  "vbroadcastsd %%xmm13, %%ymm13\n\t"                                          \
  "vblendvpd %%ymm12, %%ymm13, " X ", " X "\n\t"                               \
  "vmovapd " AVX2_AT_CX "+32*" #V "(%[s]), %%ymm14\n\t"                        \
  "vblendvpd %%ymm12, %%ymm13, %%ymm14, %%ymm14\n\t"                           \
  "vmovapd %%ymm14, " AVX2_AT_CX "+32*" #V "(%[s])\n\t"                        \
  "jmp .Lavx2_" #KIND "Next" #V "_%=\n"                                         \
  ".Lavx2_" #KIND "Park" #V "_%=:\n\t"                                          \
  "movl $" AVX2_PARKED ", " AVX2_AT_START "+16*" #V "(%[s],%%r9,4)\n\t"        \
  "vandnpd " X ", %%ymm12, " X "\n\t"                                          \
  "vandnpd " Y ", %%ymm12, " Y "\n\t"                                          \
  "vandnpd " AVX2_AT_CX "+32*" #V "(%[s]), %%ymm12, %%ymm14\n\t"               \
  "vmovapd %%ymm14, " AVX2_AT_CX "+32*" #V "(%[s])\n\t"                        \
  "vandnpd " AVX2_AT_CY "+32*" #V "(%[s]), %%ymm12, %%ymm14\n\t"               \
  "vmovapd %%ymm14, " AVX2_AT_CY "+32*" #V "(%[s])\n\t"                        \
  "movq $1, " AVX2_AT_ENDING "(%[s])\n\t"                                       \
  "subq $1, " AVX2_AT_RUNNING "(%[s])\n\t"                                     \
  "movq %[g], " AVX2_AT_DEADLINE "(%[s])\n\t"                                  \
  "jz .Lavx2_rowDone_%=\n"                                                     \
  ".Lavx2_" #KIND "Next" #V "_%=:\n\t"                                          \
  "leal -1(%%r8d), %%r10d\n\t"                                                 \
  "andl %%r10d, %%r8d\n\t"                                                     \
  "jnz .Lavx2_" #KIND "Lane" #V "_%=\n\t"                                       \
  ".if " #FLUSH "\n\t"                                                         \
  "xorl " P ", " P "\n\t"                                                      \
  ".else\n\t"                                                                  \
  "vmovmskpd %%ymm15, %%r10d\n\t"                                              \
  "notl " P "\n\t"                                                             \
  "andl %%r10d, " P "\n\t"                                                     \
  ".endif\n\t"                                                                 \
  "jmp .Lavx2_" #BACK #V "_%=\n"

#define AVX2_REFILL(V, X, Y, P)                                         \
  ".Lavx2_refill" #V "_%=:\n\t"                                        \
  AVX2_FINISH(refill, back, 0, V, X, Y, P)
#define AVX2_FLUSH(V, X, Y, P)                                          \
  "testl " P ", " P "\n\t"                                              \
  "jz .Lavx2_flushBack" #V "_%=\n\t"                                    \
  AVX2_FINISH(flush, flushBack, 1, V, X, Y, P)                         \
  ".Lavx2_flushBack" #V "_%=:\n\t"

// At a deadline, step g: the lanes of vector V that started at g - 2399
// (in xmm13, every lane) join those in P, to be finished with them.
#define AVX2_JOIN_LIMIT(V, P)                                          \
  "vpcmpeqd " AVX2_AT_START "+16*" #V "(%[s]), %%xmm13, %%xmm12\n\t" \
  "vmovmskps %%xmm12, %%r10d\n\t"                                   \
  "orl %%r10d, " P "\n\t"

// Loads or stores x and y of all six vectors.
#define AVX2_MOVE_XY(V, X, Y, LOAD)                                 \
  ".if " #LOAD "\n\t"                                              \
  "vmovapd " AVX2_AT_X "+32*" #V "(%[s]), " X "\n\t"               \
  "vmovapd " AVX2_AT_Y "+32*" #V "(%[s]), " Y "\n\t"               \
  ".else\n\t"                                                      \
  "vmovapd " X ", " AVX2_AT_X "+32*" #V "(%[s])\n\t"               \
  "vmovapd " Y ", " AVX2_AT_Y "+32*" #V "(%[s])\n\t"               \
  ".endif\n\t"
#define AVX2_ALL_XY(LOAD)                                                                     \
  AVX2_MOVE_XY(0, AVX2_X0, AVX2_Y0, LOAD) AVX2_MOVE_XY(1, AVX2_X1, AVX2_Y1, LOAD)             \
  AVX2_MOVE_XY(2, AVX2_X2, AVX2_Y2, LOAD) AVX2_MOVE_XY(3, AVX2_X3, AVX2_Y3, LOAD)             \
  AVX2_MOVE_XY(4, AVX2_X4, AVX2_Y4, LOAD) AVX2_MOVE_XY(5, AVX2_X5, AVX2_Y5, LOAD)

// Steps from step g on, refilling lanes as they finish, until the row is
// done (returns true) or a finish at step g ends the steps (returns false,
// after the step's tests and refills; where that step is also the deadline,
// the lanes at the limit are left to the caller). At each other deadline
// the lanes that started at g - 2399 are finished with those outside and
// the steps go on to the next deadline. Keeps all of its state in `s`.
bool Steps(RowState& s, int64_t& g) {
  int64_t rowDone;
  asm volatile(
      AVX2_ALL_XY(1)
      "xorl " AVX2_P0 ", " AVX2_P0 "\n\t"
      "xorl " AVX2_P1 ", " AVX2_P1 "\n\t"
      "xorl " AVX2_P2 ", " AVX2_P2 "\n\t"
      "xorl " AVX2_P3 ", " AVX2_P3 "\n\t"
      "xorl " AVX2_P4 ", " AVX2_P4 "\n\t"
      "xorl " AVX2_P5 ", " AVX2_P5 "\n\t"
      "jmp .Lavx2_step_%=\n\t"
      ".p2align 6\n"
      ".Lavx2_step_%=:\n\t"
      AVX2_STEP(0, AVX2_X0, AVX2_Y0, AVX2_P0)
      AVX2_STEP(1, AVX2_X1, AVX2_Y1, AVX2_P1)
      AVX2_STEP(2, AVX2_X2, AVX2_Y2, AVX2_P2)
      AVX2_STEP(3, AVX2_X3, AVX2_Y3, AVX2_P3)
      AVX2_STEP(4, AVX2_X4, AVX2_Y4, AVX2_P4)
      AVX2_STEP(5, AVX2_X5, AVX2_Y5, AVX2_P5)
      "cmpq " AVX2_AT_DEADLINE "(%[s]), %[g]\n\t"
      "je .Lavx2_deadline_%=\n\t"
      "addq $1, %[g]\n\t"
      "jmp .Lavx2_step_%=\n"
      AVX2_REFILL(0, AVX2_X0, AVX2_Y0, AVX2_P0)
      AVX2_REFILL(1, AVX2_X1, AVX2_Y1, AVX2_P1)
      AVX2_REFILL(2, AVX2_X2, AVX2_Y2, AVX2_P2)
      AVX2_REFILL(3, AVX2_X3, AVX2_Y3, AVX2_P3)
      AVX2_REFILL(4, AVX2_X4, AVX2_Y4, AVX2_P4)
      AVX2_REFILL(5, AVX2_X5, AVX2_Y5, AVX2_P5)
      ".Lavx2_deadline_%=:\n\t"
      "cmpq $0, " AVX2_AT_ENDING "(%[s])\n\t"
      "jne .Lavx2_flush_%=\n\t"
      "leal -" AVX2_LAST_ITERATION "(%k[g]), %%r10d\n\t"
      "vmovd %%r10d, %%xmm13\n\t"
      "vpbroadcastd %%xmm13, %%xmm13\n\t"
      AVX2_JOIN_LIMIT(0, AVX2_P0)
      AVX2_JOIN_LIMIT(1, AVX2_P1)
      AVX2_JOIN_LIMIT(2, AVX2_P2)
      AVX2_JOIN_LIMIT(3, AVX2_P3)
      AVX2_JOIN_LIMIT(4, AVX2_P4)
      AVX2_JOIN_LIMIT(5, AVX2_P5)
      ".Lavx2_flush_%=:\n\t"
      AVX2_FLUSH(0, AVX2_X0, AVX2_Y0, AVX2_P0)
      AVX2_FLUSH(1, AVX2_X1, AVX2_Y1, AVX2_P1)
      AVX2_FLUSH(2, AVX2_X2, AVX2_Y2, AVX2_P2)
      AVX2_FLUSH(3, AVX2_X3, AVX2_Y3, AVX2_P3)
      AVX2_FLUSH(4, AVX2_X4, AVX2_Y4, AVX2_P4)
      AVX2_FLUSH(5, AVX2_X5, AVX2_Y5, AVX2_P5)
      "cmpq $0, " AVX2_AT_ENDING "(%[s])\n\t"
      "jne .Lavx2_return_%=\n\t"
      // The next deadline: the earliest start + 2399.
      "vmovdqu " AVX2_AT_START "(%[s]), %%ymm12\n\t"
      "vpminsd " AVX2_AT_START "+32(%[s]), %%ymm12, %%ymm12\n\t"
      "vpminsd " AVX2_AT_START "+64(%[s]), %%ymm12, %%ymm12\n\t"
      "vextracti128 $1, %%ymm12, %%xmm13\n\t"
      "vpminsd %%xmm13, %%xmm12, %%xmm12\n\t"
      "vpshufd $0x4E, %%xmm12, %%xmm13\n\t"
      "vpminsd %%xmm13, %%xmm12, %%xmm12\n\t"
      "vpshufd $0xB1, %%xmm12, %%xmm13\n\t"
      "vpminsd %%xmm13, %%xmm12, %%xmm12\n\t"
      "vmovd %%xmm12, %%r10d\n\t"
      "addl $" AVX2_LAST_ITERATION ", %%r10d\n\t"
      "movslq %%r10d, %%r10\n\t"
      "movq %%r10, " AVX2_AT_DEADLINE "(%[s])\n\t"
      "addq $1, %[g]\n\t"
      "jmp .Lavx2_step_%=\n"
      ".Lavx2_return_%=:\n\t"
      "movq $0, %[rowDone]\n\t"
      "jmp .Lavx2_out_%=\n"
      ".Lavx2_rowDone_%=:\n\t"
      "movq $1, %[rowDone]\n"
      ".Lavx2_out_%=:\n\t"
      AVX2_ALL_XY(0)
      : [g] "+r"(g), [rowDone] "=&r"(rowDone), "+m"(s)
      : [s] "r"(&s)
      : "rcx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
        "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "cc", "memory");
  return rowDone != 0;
}

}  // namespace

namespace {

constexpr int RowSlots = RowsInFlight::Slots;        // rows in flight
constexpr int32_t TicketsPerRow = 1024;              // column c of row q: ticket 1024 q + c
constexpr int32_t RowGap = TicketsPerRow - Columns;  // from a row's last column to the next row's first
static_assert(RowGap == 424 && RowSlots * TicketsPerRow - 1 == 8191);

// Lane l takes the next ticket, starting at step `first`, or is parked.
void Avx2Take(RowState& s, int l, int64_t first) {
  const int v = l / Lanes;
  const __m256d mask = _mm256_castsi256_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(s.oneLane[l % Lanes])));
  const bool wasRunning = s.start[l] != Parked;
  if (s.next < s.limit) {
    const __m256d c = _mm256_set1_pd(s.pixelStep * static_cast<double>(s.next & (TicketsPerRow - 1)) + s.x0);
    s.column[l] = static_cast<int32_t>(s.next++);
    s.start[l] = static_cast<int32_t>(first);
    s.x[v] = _mm256_blendv_pd(s.x[v], c, mask);
    s.y[v] = _mm256_blendv_pd(s.y[v], s.rowCy, mask);
    s.cx[v] = _mm256_blendv_pd(s.cx[v], c, mask);
    s.cy[v] = _mm256_blendv_pd(s.cy[v], s.rowCy, mask);
    if (!wasRunning) ++s.running;
    if ((s.next & (TicketsPerRow - 1)) == Columns && s.next < s.limit) {
      s.next += RowGap;
      s.rowCy = s.nextRowCy;
    }
  } else {
    s.start[l] = Parked;
    s.x[v] = _mm256_andnot_pd(mask, s.x[v]);
    s.y[v] = _mm256_andnot_pd(mask, s.y[v]);
    s.cx[v] = _mm256_andnot_pd(mask, s.cx[v]);
    s.cy[v] = _mm256_andnot_pd(mask, s.cy[v]);
    if (wasRunning) --s.running;
  }
}

// The least of the 24 values, those of parked lanes left out where `starts`
// is given.
int32_t Avx2Least(const int32_t* values, const int32_t* starts) {
  __m256i least = _mm256_set1_epi32(INT32_MAX);
  for (int l = 0; l < LaneCount; l += 8) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&values[l]));
    if (starts != nullptr) {
      const __m256i parked = _mm256_cmpeq_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&starts[l])), _mm256_set1_epi32(Parked));
      v = _mm256_or_si256(v, _mm256_and_si256(parked, _mm256_set1_epi32(INT32_MAX)));
    }
    least = _mm256_min_epi32(least, v);
  }
  least = _mm256_min_epi32(least, _mm256_shuffle_epi32(least, 0x4E));
  least = _mm256_min_epi32(least, _mm256_shuffle_epi32(least, 0xB1));
  least = _mm256_min_epi32(least, _mm256_permute2x128_si256(least, least, 1));
  return _mm_cvtsi128_si32(_mm256_castsi256_si128(least));
}

}  // namespace

void Avx2Rows(const Avx2Constants& constants, const RowLoop& loop) {
  RowsInFlight rows;
  if (!rows.Claim(loop)) return;

  RowState s;
  alignas(64) uint32_t counts[RowSlots * TicketsPerRow];  // the rows' buffers
  s.doubling = _mm256_set1_pd(constants.doubling);
  s.four = _mm256_set1_pd(BailoutSquared);
  for (int l = 0; l < Lanes; ++l) {
    for (int k = 0; k < Lanes; ++k) s.oneLane[l][k] = l == k ? -1 : 0;
  }
  s.pixelStep = constants.pixelStep;
  s.x0 = constants.x0;
  s.rowBuffer = counts;
  // Every lane parked; row 0 (and row 1, claimed ahead) to hand out.
  for (int v = 0; v < VectorCount; ++v) s.x[v] = s.y[v] = s.cx[v] = s.cy[v] = _mm256_setzero_pd();
  for (int l = 0; l < LaneCount; ++l) {
    s.start[l] = Parked;
    s.column[l] = 0;
  }
  s.rowCy = s.nextRowCy = _mm256_set1_pd(rows.cy[0]);
  s.next = 0;
  s.limit = Columns;
  s.running = 0;

  for (int64_t g = 1;; ++g) {
    // The rows no lane holds any more, every column handed out: finished.
    const int64_t oldest = Avx2Least(s.column, s.start);
    const int64_t held = oldest < s.next ? oldest : s.next;
    while (rows.finished < rows.claimed && rows.finished * TicketsPerRow + Columns <= held) {
      const int slot = rows.finished % RowSlots;
      _mm256_zeroupper();
      loop.Finish(loop.context, rows.row[slot], &counts[slot * TicketsPerRow]);
      ++rows.finished;
    }
    // The row after the one being handed out, claimed ahead where its
    // buffer is free; where every column of the current row is handed
    // out, the next ticket is its first.
    const int64_t current = s.next / TicketsPerRow;
    if (rows.left && rows.claimed == current + 1 && rows.claimed - rows.finished < RowSlots) {
      _mm256_zeroupper();
      if (rows.Claim(loop)) {
        s.limit = current * TicketsPerRow + TicketsPerRow + Columns;
        s.nextRowCy = _mm256_set1_pd(rows.cy[(current + 1) % RowSlots]);
        if ((s.next & (TicketsPerRow - 1)) == Columns) {
          s.next += RowGap;
          s.rowCy = s.nextRowCy;
        }
      }
    }
    if (!rows.left && s.next >= s.limit && s.running == 0) break;
    // Parked lanes take tickets where there are some.
    if (s.running < LaneCount) {
      for (int l = 0; l < LaneCount && s.next < s.limit; ++l) {
        if (s.start[l] == Parked) Avx2Take(s, l, g);
      }
    }
    s.deadline = Avx2Least(s.start, nullptr) + LastIteration;
    if (s.running == 0) continue;  // every lane parked, a row's buffer awaited: none (a lane holds it)
    s.ending = 0;
    Steps(s, g);
    // The lanes that started at g - 2399 have had their 2400 iterations.
    for (int l = 0; l < LaneCount; ++l) {
      if (s.start[l] != g - LastIteration) continue;
      counts[s.column[l] & (RowSlots * TicketsPerRow - 1)] = IterationLimit;
      Avx2Take(s, l, g + 1);
    }
  }
  // Clean upper halves for the SSE code the caller runs next.
  _mm256_zeroupper();
}

void Avx2Kernel(const Avx2Constants& constants, double cy, uint32_t* rowBuffer) {
  OneRow one{cy, rowBuffer, false};
  Avx2Rows(constants, OneRowLoop(one));
}

#undef AVX2_ALL_XY
#undef AVX2_JOIN_LIMIT
#undef AVX2_MOVE_XY
#undef AVX2_FLUSH
#undef AVX2_REFILL
#undef AVX2_FINISH
#undef AVX2_STEP
}  // namespace orv
