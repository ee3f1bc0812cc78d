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
// gives every lane one tested iteration. The row keeps one step counter g;
// each lane keeps the step it started at and its column, in vectors of
// eight 32-bit integers beside its vector of doubles, so that a lane's count
// is g - start + 1 at the step it finished. The deadline, the earliest start
// + 2399, is the only step at which a lane can reach the limit.
//
// A finished lane costs a few vector operations and no walk over lanes: the
// counts of the lanes a test found outside are scattered into the row under
// the test's mask, and the next columns come in under the same mask with
// expands of the row's table of cx, in column order. The table runs on
// past the last column with zeros: a lane that takes one of those columns is
// parked at c = z = 0, which never escapes, until the row is done.
//
// The branch to that refill tests the mask of the step before, so that it is
// settled as soon as it is issued while the multiplies and adds already in
// flight keep the units busy; the lanes it refills have made one more
// iteration, which is dropped (their |z| was at most a little above 2 the
// step before, so it stays finite).
//
// Once every column is handed out, the lanes still running are packed into
// as few vectors as hold them, and the row's last pixels run in a shorter
// step instead of beside parked lanes.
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
// Zeros past the last column in the table of cx: one for every lane that
// parks, and a vector's worth more for the load of eight that parks the last.
constexpr int TableTail = MostLanes + Lanes;

// The bits set in each byte: how many lanes of a vector a mask names.
struct BitCounts {
  uint8_t of[256];
  constexpr BitCounts() : of() {
    for (int i = 0; i < 256; ++i) of[i] = static_cast<uint8_t>((i & 1) + of[i / 2]);
  }
};
constexpr BitCounts LanesIn;

// The row's state, on the kernel's stack.
struct alignas(64) RowState {
  __m512d x[MostVectors];
  __m512d y[MostVectors];
  __m512d cx[MostVectors];     // each lane's cx; 0 in a parked lane
  __m512d cy[MostVectors];     // the row's cy; 0 in a parked lane
  __m256i start[MostVectors];  // the step of each lane's first iteration
  __m256i column[MostVectors];  // each lane's column; Columns and above in a parked lane
  __m512d rowCy;               // the row's cy in every lane
  double doubling;
  uint32_t* rowBuffer;
  int32_t next;      // the next column to hand out (past Columns: the zeros that park)
  int32_t running;   // lanes not parked
  int32_t deadline;  // the step at which the earliest-started lane reaches the limit
  alignas(64) double columnCx[Columns + TableTail];  // PixelStep * column + x0
};

// Finishes the lanes of vector v named by `done`: their counts, now - start,
// into their columns' entries; then the next columns, which start at step
// `first`, with z = c; lanes that find none are parked.
inline void Avx512Refill(RowState& s, int v, __mmask8 done, int32_t now, int32_t first, __m512d& x, __m512d& y) {
  // rowBuffer[column] = now - start, in the finished lanes.
  const __m256i counts = _mm256_sub_epi32(_mm256_set1_epi32(now), s.start[v]);
  _mm256_mask_i32scatter_epi32(s.rowBuffer, done, s.column[v], counts, 4);
  // The finished lanes take columns next, next + 1, ... in lane order.
  const int32_t next = s.next;
  const __m256i taken = _mm256_mask_expand_epi32(
      s.column[v], done, _mm256_add_epi32(_mm256_set1_epi32(next), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  s.column[v] = taken;
  const __mmask8 live = _mm256_mask_cmplt_epi32_mask(done, taken, _mm256_set1_epi32(Columns));
  // start = first where a column was taken, Parked where not.
  s.start[v] = _mm256_mask_mov_epi32(_mm256_mask_mov_epi32(s.start[v], done, _mm256_set1_epi32(Parked)), live,
                                     _mm256_set1_epi32(first));
  // x = cx = PixelStep * column + x0 (0 when parked), y = cy (0 when parked).
  const __m512d cx = _mm512_mask_expand_pd(s.cx[v], done, _mm512_loadu_pd(&s.columnCx[next]));
  const __m512d cy = _mm512_mask_mov_pd(s.cy[v], done, _mm512_maskz_mov_pd(live, s.rowCy));
  s.cx[v] = cx;
  s.cy[v] = cy;
  x = _mm512_mask_mov_pd(x, done, cx);
  y = _mm512_mask_mov_pd(y, done, cy);
  const int taking = LanesIn.of[done];
  s.next = next + taking;
  s.running -= taking - LanesIn.of[live];
}

// Runs steps of `vectors` vectors from step g on, refilling lanes as they
// finish, until the deadline step, the row's end, or (with every column
// handed out) the step at which the running lanes fit in fewer vectors.
// Every lane outside at that step is finished before it returns; returns
// the step after it.
template <int VectorCount>
[[gnu::noinline]] int32_t Avx512Steps(RowState& s, int32_t g) {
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
  int32_t stop = s.deadline;
  for (;;) {
    // cx and cy are read from memory by every step's additions: hidden from
    // the compiler, their loads are not hoisted into registers there is no
    // room for.
    RowState* c = &s;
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
        Avx512Refill(*c, v, pending[v], g, g + 1, x[v], y[v]);
        pending[v] = outside & static_cast<__mmask8>(~pending[v]);
        if (c->running == 0 || (c->next >= Columns && c->running <= (VectorCount - 1) * Lanes)) stop = g;
      } else {
        pending[v] = outside;
      }
    }
    if (g == stop) break;
    ++g;
  }
  // Step g's outside lanes, and at the deadline those that have had their
  // 2400 iterations: count g - start + 1; new columns start at g + 1.
  const __m256i limit = _mm256_set1_epi32(g - LastIteration);
  __m256i earliest = _mm256_set1_epi32(Parked);
#pragma GCC unroll 8
  for (int v = 0; v < VectorCount; ++v) {
    const __mmask8 done = pending[v] | _mm256_cmpeq_epi32_mask(s.start[v], limit);
    if (done != 0) Avx512Refill(s, v, done, g + 1, g + 1, x[v], y[v]);
    earliest = _mm256_min_epi32(earliest, s.start[v]);
    s.x[v] = x[v];
    s.y[v] = y[v];
  }
  alignas(32) int32_t starts[Lanes];
  _mm256_store_si256(reinterpret_cast<__m256i*>(starts), earliest);
  int32_t first = Parked;
  for (int32_t start : starts) first = start < first ? start : first;
  s.deadline = first + LastIteration;
  return g + 1;
}

int32_t Avx512StepsOf(int vectors, RowState& s, int32_t g) {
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
void Avx512Pack(RowState& s, int from, int to) {
  alignas(64) double x[MostLanes], y[MostLanes], cx[MostLanes], cy[MostLanes];
  alignas(64) int32_t start[MostLanes], column[MostLanes];
  int n = 0;
  for (int v = 0; v < from; ++v) {
    const __mmask8 live = _mm256_cmplt_epi32_mask(s.column[v], _mm256_set1_epi32(Columns));
    _mm512_mask_compressstoreu_pd(&x[n], live, s.x[v]);
    _mm512_mask_compressstoreu_pd(&y[n], live, s.y[v]);
    _mm512_mask_compressstoreu_pd(&cx[n], live, s.cx[v]);
    _mm512_mask_compressstoreu_pd(&cy[n], live, s.cy[v]);
    _mm256_mask_compressstoreu_epi32(&start[n], live, s.start[v]);
    _mm256_mask_compressstoreu_epi32(&column[n], live, s.column[v]);
    n += LanesIn.of[live];
  }
  for (int l = n; l < to * Lanes; ++l) {
    x[l] = y[l] = cx[l] = cy[l] = 0.0;
    start[l] = Parked;
    column[l] = Columns;
  }
  for (int v = 0; v < to; ++v) {
    s.x[v] = _mm512_load_pd(&x[v * Lanes]);
    s.y[v] = _mm512_load_pd(&y[v * Lanes]);
    s.cx[v] = _mm512_load_pd(&cx[v * Lanes]);
    s.cy[v] = _mm512_load_pd(&cy[v * Lanes]);
    s.start[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(&start[v * Lanes]));
    s.column[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(&column[v * Lanes]));
  }
}

}  // namespace

void Avx512KernelWith(int vectors, const Avx512Constants& constants, double cy, uint32_t* rowBuffer) {
  RowState s;
  s.rowCy = _mm512_set1_pd(cy);
  s.doubling = constants.doubling;
  s.rowBuffer = rowBuffer;
  // The table of cx: PixelStep * column + x0, then zeros.
  const __m512d step = _mm512_set1_pd(constants.pixelStep);
  const __m512d origin = _mm512_set1_pd(constants.x0);
  const __m512d indices = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
  static_assert(Columns % Lanes == 0 && TableTail % Lanes == 0);
  for (int c = 0; c < Columns; c += Lanes) {
    const __m512d columns = _mm512_add_pd(indices, _mm512_set1_pd(static_cast<double>(c)));
    _mm512_store_pd(&s.columnCx[c], _mm512_add_pd(_mm512_mul_pd(step, columns), origin));
  }
  for (int c = Columns; c < Columns + TableTail; c += Lanes) _mm512_store_pd(&s.columnCx[c], _mm512_setzero_pd());

  // Columns 0 .. 8 * vectors - 1 start at step 1 with z = c.
  for (int v = 0; v < vectors; ++v) {
    s.cx[v] = _mm512_load_pd(&s.columnCx[v * Lanes]);
    s.cy[v] = s.rowCy;
    s.x[v] = s.cx[v];
    s.y[v] = s.rowCy;
    s.start[v] = _mm256_set1_epi32(1);
    s.column[v] = _mm256_add_epi32(_mm256_set1_epi32(v * Lanes), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  s.next = vectors * Lanes;
  s.running = vectors * Lanes;
  s.deadline = 1 + LastIteration;

  for (int32_t g = 1; s.running != 0;) {
    g = Avx512StepsOf(vectors, s, g);
    const int needed = (s.running + Lanes - 1) / Lanes;
    if (s.next >= Columns && needed < vectors && s.running != 0) {
      Avx512Pack(s, vectors, needed);
      vectors = needed;
    }
  }
  // Clean upper halves for the SSE code the caller runs next.
  _mm256_zeroupper();
}

void Avx512Kernel(const Avx512Constants& constants, double cy, uint32_t* rowBuffer) {
  Avx512KernelWith(MostVectors, constants, cy, rowBuffer);
}

}  // namespace orv
