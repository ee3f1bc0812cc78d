// The pair kernel, all of its arithmetic in x87 instructions.
//
//   z1 = c = (cx, cy);  z(k+1) = z(k)^2 + c;  the count of a pixel is the
//   first k <= 2400 with |z(k)|^2 = x*x + y*y > 4.0, and 2400 if there is none.
//
// Slot A starts column 0 and slot B column 1. A loop turn gives both pixels
// two iterations, interleaved A, B, A, B; the first iteration's m is stored
// as the slot's SavedMagnitude, the second's is tested. Each slot's Countdown
// starts at 2399 and drops by 2 at the turn's second iteration, so a pixel
// has performed 2399 - Countdown iterations and has reached the limit once
// Countdown is negative. A slot that finishes (escape, or limit) raises
// LastStartedColumn and starts that column, which waits for the next turn;
// the finish that raises it to 600 ends the paired loop, and the other
// slot's pixel finishes alone in the tail, one tested iteration at a time.
//
// Between iterations the register stack holds, from the top,
//   xA yA xB yB 4.0      during A's iterations,
//   xB yA xA yB 4.0      during B's (one fxch %st(2) switches the slots).
// The Countdowns live in integer registers; cx, cy, SavedMagnitude, the
// columns and LastStartedColumn in the kernel's storage on the worker's stack.
//
// Two things differ from a kernel that would simply inherit the thread's x87
// state and keep its registers from one row to the next:
//  - the x87 unit rounds to 64 bits by default on Linux, and the counts are
//    those of double arithmetic, so the kernel sets 53-bit precision on entry
//    and gives the caller back its own control word on return;
//  - the calling conventions require an empty register stack across calls,
//    so the kernel pops its five values before it returns.
#include "kernels/pair_kernel.h"

#include <cstddef>

#include "core/scenes.h"
#include "kernels/pair_iteration.h"

namespace orv {
namespace {

constexpr int32_t RowEnd = 600;                         // LastStartedColumn that ends the loop
static_assert(RowEnd == ImageSize);

// The kernel's per-row storage. Everything the assembly reads as a memory
// operand lives here.
struct alignas(64) PairState {
  double cxA;
  double cxB;
  double cy;
  double savedA;  // SavedMagnitude of slot A
  double savedB;  // SavedMagnitude of slot B
  double x0;
  double pixelStep;
  double bailout;  // the 4.0 every test compares with
  uint32_t* rowBuffer;
  int32_t columnA;
  int32_t columnB;
  int32_t lastStarted;  // LastStartedColumn
  uint16_t callerControl;
  uint16_t kernelControl;
};

// Precision control field of the x87 control word, and its 53-bit setting.
constexpr uint32_t PrecisionMask = 0x0300;
constexpr uint32_t Precision53 = 0x0200;

}  // namespace

void PairKernel(double x0, double pixelStep, double cy, uint32_t* rowBuffer) {
  PairState s;
  s.cy = cy;
  s.x0 = x0;
  s.pixelStep = pixelStep;
  s.bailout = BailoutSquared;
  s.rowBuffer = rowBuffer;
  s.columnA = 0;
  s.columnB = 1;
  s.lastStarted = 1;

  int32_t countA;    // Countdown of slot A
  int32_t countB;    // Countdown of slot B
  uintptr_t value;   // scratch: a count to write, a column
  uintptr_t entry;   // scratch: address of a row buffer entry

#define CXA "%c[cxA](%[s])"
#define CXB "%c[cxB](%[s])"
#define CY "%c[cy](%[s])"

  // Each label of the assembly is defined once; its tens digit names the
  // part it lies in: 1x the loop turn, 2x slot A's finish, 3x slot B's,
  // 4x the tail of B, 5x the tail of A, 60 the tail pixel's write.
  __asm__ volatile(
      // 53-bit precision, the caller's rounding and exception masks kept.
      "fnstcw %c[callerControl](%[s])\n\t"
      "movzwl %c[callerControl](%[s]), %k[value]\n\t"
      "andl %[notPrecision], %k[value]\n\t"
      "orl %[precision53], %k[value]\n\t"
      "movw %w[value], %c[kernelControl](%[s])\n\t"
      "fldcw %c[kernelControl](%[s])\n\t"

      // Row start: 4.0, then B's pixel (column 1), then A's (column 0).
      // cx = pixelStep * column + x0; z = (cx, cy).
      "fldl %c[bailout](%[s])\n\t"            // 4
      "fldl " CY "\n\t"                       // yB 4
      "fildl %c[columnB](%[s])\n\t"
      "fmull %c[pixelStep](%[s])\n\t"
      "faddl %c[x0](%[s])\n\t"
      "fstl " CXB "\n\t"                      // xB yB 4
      "fldl " CY "\n\t"                       // yA xB yB 4
      "fildl %c[columnA](%[s])\n\t"
      "fmull %c[pixelStep](%[s])\n\t"
      "faddl %c[x0](%[s])\n\t"
      "fstl " CXA "\n\t"                      // xA yA xB yB 4
      "movl %[countdownStart], %[countA]\n\t"
      "movl %[countdownStart], %[countB]\n\t"
      "jmp 10f\n\t"

      // The loop turn. Stack on entry: xA yA xB yB 4.
      ".p2align 4\n"
      "10:\n\t"
      // First iteration of A: m saved, not tested.
      PAIR_ITERATION_HEAD("1", "2", "3")
      "fstpl %c[savedA](%[s])\n\t"
      PAIR_ITERATION_TAIL("1", "2", CXA, CY)
      "fxch %%st(2)\n\t"                      // xB yA xA yB 4
      // First iteration of B: m saved, not tested.
      PAIR_ITERATION_HEAD("3", "4", "5")
      "fstpl %c[savedB](%[s])\n\t"
      PAIR_ITERATION_TAIL("3", "4", CXB, CY)
      "fxch %%st(2)\n\t"                      // xA yA xB yB 4
      // Second iteration of A; escape if m > 4, else limit if Countdown < 0.
      PAIR_ITERATION_HEAD("1", "2", "3")
      "fcomip %%st(6), %%st\n\t"              // flags: m against 4
      PAIR_ITERATION_TAIL("1", "2", CXA, CY)
      "fxch %%st(2)\n\t"                      // xB yA xA yB 4
      "leal -2(%[countA]), %[countA]\n\t"     // keeps the flags of the compare
      "ja 20f\n\t"
      "testl %[countA], %[countA]\n\t"
      "js 22f\n"
      // Second iteration of B, tested the same way.
      "11:\n\t"
      PAIR_ITERATION_HEAD("3", "4", "5")
      "fcomip %%st(6), %%st\n\t"
      PAIR_ITERATION_TAIL("3", "4", CXB, CY)
      "fxch %%st(2)\n\t"                      // xA yA xB yB 4
      "leal -2(%[countB]), %[countB]\n\t"
      "ja 30f\n\t"
      "testl %[countB], %[countB]\n\t"
      "jns 10b\n\t"
      "jmp 32f\n"

      // A escaped. Stack: xB yA xA yB 4. Entry = 2399 - Countdown, one less
      // if the turn's first iteration had already found m > 4.
      "20:\n\t"
      "movl %[countdownStart], %k[value]\n\t"
      "subl %[countA], %k[value]\n\t"
      "fldl %c[savedA](%[s])\n\t"
      "fcomip %%st(5), %%st\n\t"
      "jbe 21f\n\t"
      "subl $1, %k[value]\n"
      "21:\n\t"
      "movl %c[columnA](%[s]), %k[entry]\n\t"
      "shl $2, %[entry]\n\t"
      "add %c[rowBuffer](%[s]), %[entry]\n\t"
      "movl %k[value], (%[entry])\n"
      // A finished (the limit leaves the entry at 2400): the next column, or
      // the tail of B when LastStartedColumn reaches 600.
      "22:\n\t"
      "movl %c[lastStarted](%[s]), %k[value]\n\t"
      "addl $1, %k[value]\n\t"
      "movl %k[value], %c[lastStarted](%[s])\n\t"
      "cmpl %[rowEnd], %k[value]\n\t"
      "je 40f\n\t"
      "movl %k[value], %c[columnA](%[s])\n\t"
      "movl %[countdownStart], %[countA]\n\t"
      "fildl %c[columnA](%[s])\n\t"
      "fmull %c[pixelStep](%[s])\n\t"
      "faddl %c[x0](%[s])\n\t"
      "fstl " CXA "\n\t"                      // cx xB yA xA yB 4
      "fstp %%st(3)\n\t"                      // xB yA cx yB 4
      "fldl " CY "\n\t"
      "fstp %%st(2)\n\t"                      // xB cy cx yB 4
      "jmp 11b\n"

      // B escaped. Stack: xA yA xB yB 4.
      "30:\n\t"
      "movl %[countdownStart], %k[value]\n\t"
      "subl %[countB], %k[value]\n\t"
      "fldl %c[savedB](%[s])\n\t"
      "fcomip %%st(5), %%st\n\t"
      "jbe 31f\n\t"
      "subl $1, %k[value]\n"
      "31:\n\t"
      "movl %c[columnB](%[s]), %k[entry]\n\t"
      "shl $2, %[entry]\n\t"
      "add %c[rowBuffer](%[s]), %[entry]\n\t"
      "movl %k[value], (%[entry])\n"
      // B finished: the next column, or the tail of A.
      "32:\n\t"
      "movl %c[lastStarted](%[s]), %k[value]\n\t"
      "addl $1, %k[value]\n\t"
      "movl %k[value], %c[lastStarted](%[s])\n\t"
      "cmpl %[rowEnd], %k[value]\n\t"
      "je 50f\n\t"
      "movl %k[value], %c[columnB](%[s])\n\t"
      "movl %[countdownStart], %[countB]\n\t"
      "fildl %c[columnB](%[s])\n\t"
      "fmull %c[pixelStep](%[s])\n\t"
      "faddl %c[x0](%[s])\n\t"
      "fstl " CXB "\n\t"                      // cx xA yA xB yB 4
      "fstp %%st(3)\n\t"                      // xA yA cx yB 4
      "fldl " CY "\n\t"
      "fstp %%st(4)\n\t"                      // xA yA cx cy 4
      "jmp 10b\n"

      // Tail of B. Stack: xB yA xA yB 4. B has performed the first
      // iteration of the unfinished turn; count it, then iterate B alone,
      // testing every iteration.
      "40:\n\t"
      "subl $1, %[countB]\n"
      "41:\n\t"
      PAIR_ITERATION_HEAD("3", "4", "5")
      "fcomip %%st(6), %%st\n\t"
      PAIR_ITERATION_TAIL("3", "4", CXB, CY)
      "leal -1(%[countB]), %[countB]\n\t"
      "ja 42f\n\t"
      "testl %[countB], %[countB]\n\t"
      "jns 41b\n"
      // Entry = 2399 - Countdown (2400 at the limit), one less if the
      // saved first iteration of the unfinished turn was already above 4.
      "42:\n\t"
      "movl %[countdownStart], %k[value]\n\t"
      "subl %[countB], %k[value]\n\t"
      "fldl %c[savedB](%[s])\n\t"
      "fcomip %%st(5), %%st\n\t"
      "jbe 43f\n\t"
      "subl $1, %k[value]\n"
      "43:\n\t"
      "movl %c[columnB](%[s]), %k[entry]\n\t"
      "jmp 60f\n"

      // Tail of A. Stack: xA yA xB yB 4. A stands at a turn boundary.
      "50:\n\t"
      PAIR_ITERATION_HEAD("1", "2", "3")
      "fcomip %%st(6), %%st\n\t"
      PAIR_ITERATION_TAIL("1", "2", CXA, CY)
      "leal -1(%[countA]), %[countA]\n\t"
      "ja 51f\n\t"
      "testl %[countA], %[countA]\n\t"
      "jns 50b\n"
      "51:\n\t"
      "movl %[countdownStart], %k[value]\n\t"
      "subl %[countA], %k[value]\n\t"
      "movl %c[columnA](%[s]), %k[entry]\n"

      // Write the tail pixel's entry, empty the stack, restore the caller's
      // control word.
      "60:\n\t"
      "shl $2, %[entry]\n\t"
      "add %c[rowBuffer](%[s]), %[entry]\n\t"
      "movl %k[value], (%[entry])\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fldcw %c[callerControl](%[s])\n\t"
      : [countA] "=&r"(countA), [countB] "=&r"(countB), [value] "=&r"(value),
        [entry] "=&r"(entry)
      : [s] "r"(&s), [countdownStart] "i"(CountdownStart), [rowEnd] "i"(RowEnd),
        [notPrecision] "i"(~PrecisionMask & 0xFFFF), [precision53] "i"(Precision53),
        [cxA] "i"(offsetof(PairState, cxA)), [cxB] "i"(offsetof(PairState, cxB)),
        [cy] "i"(offsetof(PairState, cy)), [savedA] "i"(offsetof(PairState, savedA)),
        [savedB] "i"(offsetof(PairState, savedB)), [x0] "i"(offsetof(PairState, x0)),
        [pixelStep] "i"(offsetof(PairState, pixelStep)),
        [bailout] "i"(offsetof(PairState, bailout)),
        [rowBuffer] "i"(offsetof(PairState, rowBuffer)),
        [columnA] "i"(offsetof(PairState, columnA)),
        [columnB] "i"(offsetof(PairState, columnB)),
        [lastStarted] "i"(offsetof(PairState, lastStarted)),
        [callerControl] "i"(offsetof(PairState, callerControl)),
        [kernelControl] "i"(offsetof(PairState, kernelControl))
      : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");

#undef CXA
#undef CXB
#undef CY
}

}  // namespace orv
