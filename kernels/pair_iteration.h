// One iteration of z <- z^2 + c on the x87 register stack, as assembly text
// for the pair kernel and for the benchmark's steady-state loop.
//
//   xx = x * x   yy = y * y   xy = x * y   m = xx + yy
//   t = xy + xy  d = xx - yy  y <- t + cy  x <- d + cx
//
// Every operation is one x87 instruction; with the precision control at 53
// bits each result is rounded to double on its own, as in the plain double
// arithmetic of tests/support/reference.h.
//
// The iteration works on a slot whose x is on top of the stack and whose y
// lies q registers down, and leaves the new x and y in the same places; the
// registers in between are untouched. It pushes two values at most, so with
// five in use between iterations seven are in use inside one.
//
// PAIR_ITERATION_HEAD leaves m on top, two registers above where the stack
// stood; the caller then either stores m or compares it, and pops it, before
// PAIR_ITERATION_TAIL completes the update. Arguments are the decimal texts
// of q, q + 1 and q + 2, and the memory operands (AT&T text) of the slot's cx
// and the row's cy.
#pragma once

// [x .. y@q]  ->  [m yy xy .. xx@q+2]
#define PAIR_ITERATION_HEAD(q, q1, q2)                                   \
  "fld %%st(" q ")\n\t"          /* y x .. y         */              \
  "fmul %%st(1), %%st\n\t"       /* xy = y * x       */              \
  "fxch %%st(1)\n\t"             /* x xy .. y        */              \
  "fmul %%st, %%st\n\t"          /* xx = x * x       */              \
  "fxch %%st(" q1 ")\n\t"         /* y xy .. xx       */              \
  "fmul %%st, %%st\n\t"          /* yy = y * y       */              \
  "fld %%st(0)\n\t"              /* yy yy xy .. xx   */              \
  "fadd %%st(" q2 "), %%st\n\t"  /* m = yy + xx      */

// [yy xy .. xx@q+1]  ->  [x .. y@q]
// AT&T "fsubrp %st, %st(i)" computes st(i) - st(0), here xx - yy.
#define PAIR_ITERATION_TAIL(q, q1, cx, cy)                           \
  "fsubrp %%st, %%st(" q1 ")\n\t" /* xy .. d = xx - yy */            \
  "fadd %%st, %%st\n\t"          /* t = xy + xy      */              \
  "faddl " cy "\n\t"             /* y = t + cy       */              \
  "fxch %%st(" q ")\n\t"         /* d .. y           */              \
  "faddl " cx "\n\t"             /* x = d + cx       */
