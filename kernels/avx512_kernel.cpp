// The AVX-512 kernel. This file alone is compiled with -mavx512f -mavx512vl
// (no FMA).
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
// Eight vectors of eight lanes carry 64 pixels, each lane on its own; a step
// gives every lane one tested iteration. The kernel keeps one step counter
// g; each lane keeps the step it started at and its ticket, in vectors of
// eight 32-bit integers beside its vector of doubles, so that a lane's count
// is g - start + 1 at the step it finished. The deadline, the earliest start
// + 2399, is the only step at which a lane can reach the limit.
//
// The kernel runs the worker's row loop itself (Avx512Rows), so that lanes
// run on from one row into the next instead of idling at a row's end. The
// worker's rows, in the order it claims them, are numbered 0, 1, 2, ...;
// column c of row q is ticket 1024 q + c, and the tickets are handed out in
// order. Eight rows may be in flight, each with its buffer of counts, the
// buffer of row q at 1024 (q mod 8): a ticket's low 13 bits are its entry.
// A row is finished (its counts handed to the worker) once no lane holds a
// ticket of it or of a row before it and every column of it is handed out.
// The row after the one being handed out is claimed ahead, so that a refill
// can cross into it; when its buffer is still held by an unfinished row, or
// no row is left, the lanes that find no column are parked at c = z = 0,
// which never escapes, until a column comes free.
//
// A finished lane costs a few vector operations and no walk over lanes: the
// counts of the lanes a test found outside are scattered into their rows'
// buffers under the test's mask, and the next tickets come in under the same
// mask, their cx with expands of the table of cx (in column order, columns
// 0 .. 7 again past the last, for a refill that crosses into the next row).
//
// The branch to that refill tests the mask of the step before, so that it is
// settled as soon as it is issued while the multiplies and adds already in
// flight keep the units busy; the lanes it refills have made one more
// iteration, which is dropped (their |z| was at most a little above 2 the
// step before, so it stays finite).
//
// Once no row is left and every column is handed out, the lanes still
// running are packed into as few vectors as hold them, and the last pixels
// run in a shorter step instead of beside parked lanes.
//
// The test of m > 4.0 is a signed 64-bit integer compare of the bit patterns
// into a mask register (exact, as m >= +0), which runs beside the
// floating-point adds; the 2.0 is read at run time, so that the compiler
// cannot turn xy * 2.0 into an add.
#include "kernels/avx512_kernel.h"

#include <immintrin.h>

#include <cstdint>

#include "core/scenes.h"

namespace orv {
namespace {

constexpr int Lanes = 8;                 // doubles in a zmm register
constexpr int MostVectors = 8;           // 16 of the 32 zmm registers for x and y
constexpr int MostLanes = MostVectors * Lanes;
constexpr int32_t Columns = ImageSize;
constexpr int32_t LastIteration = IterationLimit - 1;  // a lane started at s reaches the limit at s + 2399
constexpr int32_t Parked = 1 << 30;                    // start of a parked lane: never at the limit
constexpr int RowSlots = RowsInFlight::Slots;          // rows in flight
constexpr int32_t TicketsPerRow = 1024;                // column c of row q: ticket 1024 q + c
constexpr int32_t RowGap = TicketsPerRow - Columns;    // tickets between a row's last column and the next row's first
constexpr int32_t EntryBits = RowSlots * TicketsPerRow - 1;  // a ticket's entry in the buffers
constexpr int32_t NoTicket = INT32_MAX;                // the ticket of a parked lane
static_assert((RowSlots & (RowSlots - 1)) == 0 && (TicketsPerRow & (TicketsPerRow - 1)) == 0 &&
              TicketsPerRow >= Columns + Lanes);

// The bits set in each byte: how many lanes of a vector a mask names.
struct BitCounts {
  uint8_t of[256];
  constexpr BitCounts() : of() {
    for (int i = 0; i < 256; ++i) of[i] = static_cast<uint8_t>((i & 1) + of[i / 2]);
  }
};
constexpr BitCounts LanesIn;

// The state of the worker's rows in flight, on the kernel's stack.
struct alignas(64) RowsState {
  __m512d x[MostVectors];
  __m512d y[MostVectors];
  __m512d cx[MostVectors];      // each lane's cx; 0 in a parked lane
  __m512d cy[MostVectors];      // its row's cy; 0 in a parked lane
  __m256i start[MostVectors];   // the step of each lane's first iteration; Parked in a parked lane
  __m256i ticket[MostVectors];  // each lane's ticket; NoTicket in a parked lane
  __m512d rowCy;                // the cy of the row being handed out, in every lane
  __m512d nextRowCy;            // the cy of the row claimed after it
  double doubling;
  int32_t next;      // the next ticket to hand out
  int32_t limit;     // the first ticket past the rows claimed
  int32_t running;   // lanes not parked
  int32_t deadline;  // the step at which the earliest-started lane reaches the limit
  // With every column claimed handed out, a refill that leaves this many
  // lanes running or fewer ends the steps.
  int32_t stopAtOrBelow;
  alignas(64) uint32_t counts[RowSlots * TicketsPerRow];  // the rows' buffers
  alignas(64) double columnCx[Columns + Lanes];          // PixelStep * column + x0, columns 0 .. 7 again
};

// Finishes the lanes of vector v named by `done`: the counts of those in
// `retired`, now - start, into their entries; then the next tickets, which
// start at step `first`, with z = c; lanes that find none are parked.
// Returns true where the steps should end: the refill crossed into the row
// claimed ahead (for a claim of the one after), or found no column and left
// s.stopAtOrBelow lanes running or fewer.
inline bool Avx512Refill(RowsState& s, int v, __mmask8 done, __mmask8 retired, int32_t now, int32_t first,
                         __m512d& x, __m512d& y) {
  // counts[ticket's entry] = now - start, in the retired lanes.
  const __m256i counts = _mm256_sub_epi32(_mm256_set1_epi32(now), s.start[v]);
  const __m256i entries = _mm256_and_si256(s.ticket[v], _mm256_set1_epi32(EntryBits));
  _mm256_mask_i32scatter_epi32(s.counts, retired, entries, counts, 4);
  // The done lanes take tickets next, next + 1, ... in lane order, those
  // past the row's end the next row's first columns.
  const int32_t next = s.next;
  const int32_t column = next & (TicketsPerRow - 1);
  const int32_t rowEnd = next - column + Columns;
  const __m256i order = _mm256_maskz_expand_epi32(done, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i taken = _mm256_add_epi32(order, _mm256_set1_epi32(next));
  const __mmask8 crossed = _mm256_mask_cmpge_epi32_mask(done, taken, _mm256_set1_epi32(rowEnd));
  const __m256i tickets = _mm256_mask_add_epi32(taken, crossed, taken, _mm256_set1_epi32(RowGap));
  const __mmask8 live = _mm256_mask_cmplt_epi32_mask(done, tickets, _mm256_set1_epi32(s.limit));
  s.ticket[v] = _mm256_mask_mov_epi32(s.ticket[v], done,
                                      _mm256_mask_mov_epi32(_mm256_set1_epi32(NoTicket), live, tickets));
  s.start[v] = _mm256_mask_mov_epi32(s.start[v], done,
                                     _mm256_mask_mov_epi32(_mm256_set1_epi32(Parked), live, _mm256_set1_epi32(first)));
  // x = cx = PixelStep * column + x0, y = cy (both 0 when parked).
  const __m512d freshCx = _mm512_maskz_expand_pd(live, _mm512_loadu_pd(&s.columnCx[column]));
  const __m512d freshCy = _mm512_maskz_mov_pd(live, _mm512_mask_mov_pd(s.rowCy, crossed, s.nextRowCy));
  const __m512d cx = _mm512_mask_mov_pd(s.cx[v], done, freshCx);
  const __m512d cy = _mm512_mask_mov_pd(s.cy[v], done, freshCy);
  s.cx[v] = cx;
  s.cy[v] = cy;
  x = _mm512_mask_mov_pd(x, done, cx);
  y = _mm512_mask_mov_pd(y, done, cy);
  const int taking = LanesIn.of[done];
  s.running += LanesIn.of[live] - LanesIn.of[retired];
  if (next + taking < rowEnd) [[likely]] {
    s.next = next + taking;
    return false;
  }
  if (s.limit > rowEnd) {
    // Into the row claimed ahead.
    s.next = next + taking + RowGap;
    s.rowCy = s.nextRowCy;
    return true;
  }
  s.next = rowEnd;
  return s.running <= s.stopAtOrBelow;
}

// Avx512Refill for the steps' loop, where every lane finished is counted
// (retired == done) and the next ticket to hand out is kept in a register
// (`next`, s.next stale until the steps end). While eight more columns are
// left in the row being handed out, every done lane takes one of them, and
// s.running is unchanged.
inline bool Avx512Finish(RowsState& s, int v, __mmask8 done, int32_t now, int32_t first, int32_t& next,
                         __m512d& x, __m512d& y) {
  const int32_t column = next & (TicketsPerRow - 1);
  if (column + Lanes < Columns) [[likely]] {
    // counts[ticket's entry] = now - start.
    const __m256i counts = _mm256_sub_epi32(_mm256_set1_epi32(now), s.start[v]);
    const __m256i entries = _mm256_and_si256(s.ticket[v], _mm256_set1_epi32(EntryBits));
    _mm256_mask_i32scatter_epi32(s.counts, done, entries, counts, 4);
    // Tickets next, next + 1, ... in lane order; x = cx, y = cy.
    const __m256i tickets = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(next));
    s.ticket[v] = _mm256_mask_expand_epi32(s.ticket[v], done, tickets);
    s.start[v] = _mm256_mask_mov_epi32(s.start[v], done, _mm256_set1_epi32(first));
    const __m512d cx = _mm512_mask_expandloadu_pd(s.cx[v], done, &s.columnCx[column]);
    const __m512d cy = _mm512_mask_mov_pd(s.cy[v], done, s.rowCy);
    s.cx[v] = cx;
    s.cy[v] = cy;
    x = _mm512_mask_mov_pd(x, done, cx);
    y = _mm512_mask_mov_pd(y, done, cy);
    next += LanesIn.of[done];
    return false;
  }
  s.next = next;
  const bool end = Avx512Refill(s, v, done, done, now, first, x, y);
  next = s.next;
  return end;
}

// Runs steps of `vectors` vectors from step g on, refilling lanes as they
// finish, until a step at which a refill says to end. At each deadline the
// lanes that have had their 2400 iterations join those outside, finished and
// refilled in the loop at the next step, which goes on to the next deadline.
// Every lane outside at the last step is finished before it returns;
// returns the step after it.
template <int VectorCount>
[[gnu::noinline]] int32_t Avx512Steps(RowsState& s, int32_t g) {
  __m512d x[VectorCount];
  __m512d y[VectorCount];
  __mmask8 pending[VectorCount];  // lanes outside at the step before, not yet finished
#pragma GCC unroll 8
  for (int v = 0; v < VectorCount; ++v) {
    x[v] = s.x[v];
    y[v] = s.y[v];
    pending[v] = 0;
  }
  const __m512d two = _mm512_set1_pd(s.doubling);
  const __m512i four = _mm512_castpd_si512(_mm512_set1_pd(BailoutSquared));
  int32_t deadline = s.deadline;
  int32_t next = s.next;
  int32_t stop = deadline;  // the deadline, or the step at which a refill said to end
  bool ending = false;      // whether a refill said to end
  for (;;) {
    // cx and cy are read from memory by every step's additions: hidden from
    // the compiler, their loads are not hoisted into registers there is no
    // room for.
    RowsState* c = &s;
    asm("" : "+r"(c));
#pragma GCC unroll 8
    for (int v = 0; v < VectorCount; ++v) {
      const __m512d xx = _mm512_mul_pd(x[v], x[v]);
      const __m512d yy = _mm512_mul_pd(y[v], y[v]);
      const __m512d xy = _mm512_mul_pd(x[v], y[v]);
      const __m512d m = _mm512_add_pd(xx, yy);
      const __m512d t = _mm512_mul_pd(xy, two);
      const __m512d d = _mm512_sub_pd(xx, yy);
      y[v] = _mm512_add_pd(t, c->cy[v]);
      x[v] = _mm512_add_pd(d, c->cx[v]);
      // m > 4.0 as signed 64-bit integers, into a mask register.
      const __mmask8 outside = _mm512_cmpgt_epi64_mask(_mm512_castpd_si512(m), four);
      if (pending[v] != 0) [[unlikely]] {
        // Outside at step g - 1: count (g - 1) - start + 1; this step's
        // iteration of theirs and its test are dropped.
        if (Avx512Finish(*c, v, pending[v], g, g + 1, next, x[v], y[v])) {
          stop = g;
          ending = true;
        }
        pending[v] = outside & static_cast<__mmask8>(~pending[v]);
      } else {
        pending[v] = outside;
      }
    }
    if (g == stop) [[unlikely]] {
      if (g != deadline) break;
      // The lanes that have had their 2400 iterations: count g - start + 1,
      // as for a lane outside at step g. They join the lanes outside at g,
      // finished at the next step without leaving the loop (interior pixels
      // reach the limit every few dozen steps, and each exit and re-entry
      // cost several times a refill), and without a branch per vector here.
      // The next deadline is that of the earliest-started lane left, or, at
      // the latest, of the lanes refilled at the next step.
      const __m256i limit = _mm256_set1_epi32(g - LastIteration);
      __m256i earliest = _mm256_set1_epi32(Parked);
#pragma GCC unroll 8
      for (int v = 0; v < VectorCount; ++v) {
        const __mmask8 done = _mm256_cmpeq_epi32_mask(c->start[v], limit);
        pending[v] |= done;
        earliest = _mm256_mask_min_epi32(earliest, static_cast<__mmask8>(~done), earliest, c->start[v]);
      }
      alignas(32) int32_t starts[Lanes];
      _mm256_store_si256(reinterpret_cast<__m256i*>(starts), earliest);
      int32_t first = g + 2;
      for (int32_t start : starts) first = start < first ? start : first;
      deadline = first + LastIteration;
      s.deadline = deadline;
      if (ending) break;
      stop = deadline;
    }
    ++g;
  }
  // Step g's outside lanes: count g - start + 1; new columns start at g + 1.
  // (At a deadline the loop has put those at the limit among them already;
  // the test for them finds no others.)
  const __m256i limit = _mm256_set1_epi32(g - LastIteration);
  __m256i earliest = _mm256_set1_epi32(Parked);
#pragma GCC unroll 8
  for (int v = 0; v < VectorCount; ++v) {
    const __mmask8 done = pending[v] | _mm256_cmpeq_epi32_mask(s.start[v], limit);
    if (done != 0) Avx512Finish(s, v, done, g + 1, g + 1, next, x[v], y[v]);
    earliest = _mm256_min_epi32(earliest, s.start[v]);
    s.x[v] = x[v];
    s.y[v] = y[v];
  }
  alignas(32) int32_t starts[Lanes];
  _mm256_store_si256(reinterpret_cast<__m256i*>(starts), earliest);
  int32_t first = Parked;
  for (int32_t start : starts) first = start < first ? start : first;
  s.deadline = first + LastIteration;
  s.next = next;
  return g + 1;
}

int32_t Avx512StepsOf(int vectors, RowsState& s, int32_t g) {
  switch (vectors) {
    case 1: return Avx512Steps<1>(s, g);
    case 2: return Avx512Steps<2>(s, g);
    case 3: return Avx512Steps<3>(s, g);
    case 4: return Avx512Steps<4>(s, g);
    case 5: return Avx512Steps<5>(s, g);
    case 6: return Avx512Steps<6>(s, g);
    case 7: return Avx512Steps<7>(s, g);
    default: return Avx512Steps<8>(s, g);
  }
}

// Packs the running lanes of the first `from` vectors, in order, into the
// first `to`, the lanes left over parked.
void Avx512Pack(RowsState& s, int from, int to) {
  alignas(64) double x[MostLanes], y[MostLanes], cx[MostLanes], cy[MostLanes];
  alignas(64) int32_t start[MostLanes], ticket[MostLanes];
  int n = 0;
  for (int v = 0; v < from; ++v) {
    const __mmask8 live = _mm256_cmpneq_epi32_mask(s.start[v], _mm256_set1_epi32(Parked));
    _mm512_mask_compressstoreu_pd(&x[n], live, s.x[v]);
    _mm512_mask_compressstoreu_pd(&y[n], live, s.y[v]);
    _mm512_mask_compressstoreu_pd(&cx[n], live, s.cx[v]);
    _mm512_mask_compressstoreu_pd(&cy[n], live, s.cy[v]);
    _mm256_mask_compressstoreu_epi32(&start[n], live, s.start[v]);
    _mm256_mask_compressstoreu_epi32(&ticket[n], live, s.ticket[v]);
    n += LanesIn.of[live];
  }
  for (int l = n; l < to * Lanes; ++l) {
    x[l] = y[l] = cx[l] = cy[l] = 0.0;
    start[l] = Parked;
    ticket[l] = NoTicket;
  }
  for (int v = 0; v < to; ++v) {
    s.x[v] = _mm512_load_pd(&x[v * Lanes]);
    s.y[v] = _mm512_load_pd(&y[v * Lanes]);
    s.cx[v] = _mm512_load_pd(&cx[v * Lanes]);
    s.cy[v] = _mm512_load_pd(&cy[v * Lanes]);
    s.start[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(&start[v * Lanes]));
    s.ticket[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(&ticket[v * Lanes]));
  }
}

// The earliest ticket a lane of the first `vectors` holds (NoTicket if none).
int32_t Avx512EarliestTicket(const RowsState& s, int vectors) {
  __m256i earliest = _mm256_set1_epi32(NoTicket);
  for (int v = 0; v < vectors; ++v) earliest = _mm256_min_epi32(earliest, s.ticket[v]);
  alignas(32) int32_t tickets[Lanes];
  _mm256_store_si256(reinterpret_cast<__m256i*>(tickets), earliest);
  int32_t first = NoTicket;
  for (int32_t ticket : tickets) first = ticket < first ? ticket : first;
  return first;
}

}  // namespace

void Avx512RowsWith(int vectors, const Avx512Constants& constants, const RowLoop& loop) {
  RowsInFlight rows;
  if (!rows.Claim(loop)) return;

  RowsState s;
  s.doubling = constants.doubling;
  // The table of cx: PixelStep * column + x0, then columns 0 .. 7 again.
  const __m512d step = _mm512_set1_pd(constants.pixelStep);
  const __m512d origin = _mm512_set1_pd(constants.x0);
  const __m512d indices = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
  static_assert(Columns % Lanes == 0);
  for (int c = 0; c < Columns; c += Lanes) {
    const __m512d columns = _mm512_add_pd(indices, _mm512_set1_pd(static_cast<double>(c)));
    _mm512_store_pd(&s.columnCx[c], _mm512_add_pd(_mm512_mul_pd(step, columns), origin));
  }
  _mm512_store_pd(&s.columnCx[Columns], _mm512_load_pd(&s.columnCx[0]));

  // Every lane parked; row 0 (and row 1, claimed ahead) to hand out.
  for (int v = 0; v < MostVectors; ++v) {
    s.x[v] = s.y[v] = s.cx[v] = s.cy[v] = _mm512_setzero_pd();
    s.start[v] = _mm256_set1_epi32(Parked);
    s.ticket[v] = _mm256_set1_epi32(NoTicket);
  }
  s.rowCy = s.nextRowCy = _mm512_set1_pd(rows.cy[0]);
  s.next = 0;
  s.limit = Columns;
  s.running = 0;
  s.deadline = Parked + LastIteration;

  for (int32_t g = 1;;) {
    // The rows no lane holds any more, every column handed out: finished.
    const int32_t earliest = Avx512EarliestTicket(s, vectors);
    const int32_t held = earliest < s.next ? earliest : s.next;
    while (rows.finished < rows.claimed && rows.finished * TicketsPerRow + Columns <= held) {
      const int slot = rows.finished % RowSlots;
      _mm256_zeroupper();
      loop.Finish(loop.context, rows.row[slot], &s.counts[slot * TicketsPerRow]);
      ++rows.finished;
    }
    // The row after the one being handed out, claimed ahead where its
    // buffer is free.
    const int32_t current = s.next / TicketsPerRow;
    if (rows.left && rows.claimed == current + 1 && rows.claimed - rows.finished < RowSlots) {
      _mm256_zeroupper();
      if (rows.Claim(loop)) {
        s.limit = current * TicketsPerRow + TicketsPerRow + Columns;
        s.nextRowCy = _mm512_set1_pd(rows.cy[(current + 1) % RowSlots]);
      }
    }
    if (!rows.left && s.next >= s.limit) {
      if (s.running == 0) break;
      // Every column handed out: the running lanes into as few vectors as
      // hold them.
      const int needed = (s.running + Lanes - 1) / Lanes;
      if (needed < vectors) {
        Avx512Pack(s, vectors, needed);
        vectors = needed;
      }
    }
    // With every column claimed handed out, the steps end when the lanes fit
    // in fewer vectors (no row left) or at every refill (a row's buffer
    // awaited).
    s.stopAtOrBelow = rows.left ? MostLanes : (vectors - 1) * Lanes;
    // Parked lanes take columns where there are some; where they cross into
    // the row claimed ahead, the one after it is claimed first.
    if (s.next < s.limit) {
      for (int v = 0; v < vectors; ++v) {
        const __mmask8 parked = _mm256_cmpeq_epi32_mask(s.start[v], _mm256_set1_epi32(Parked));
        if (parked != 0) Avx512Refill(s, v, parked, 0, g, g, s.x[v], s.y[v]);
      }
      if (s.deadline > g + LastIteration) s.deadline = g + LastIteration;
      if (s.next / TicketsPerRow != current) continue;
    }
    g = Avx512StepsOf(vectors, s, g);
  }
  // Clean upper halves for the SSE code the caller runs next.
  _mm256_zeroupper();
}

void Avx512Rows(const Avx512Constants& constants, const RowLoop& loop) {
  Avx512RowsWith(MostVectors, constants, loop);
}

void Avx512KernelWith(int vectors, const Avx512Constants& constants, double cy, uint32_t* rowBuffer) {
  OneRow one{cy, rowBuffer, false};
  Avx512RowsWith(vectors, constants, OneRowLoop(one));
}

void Avx512Kernel(const Avx512Constants& constants, double cy, uint32_t* rowBuffer) {
  Avx512KernelWith(MostVectors, constants, cy, rowBuffer);
}

}  // namespace orv
