// The row worker: the body of every worker thread. It renders whole rows of
// the scene at SceneIndex, claiming them one at a time from RowCounter, has
// its kernel compute each row's escape counts, writes their colours straight
// into FrameTarget, and adds the sum of its counts to PassTotal once.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "core/frame_target.h"
#include "core/scenes.h"

namespace orv {

inline constexpr int WorkerCount = 16;
inline constexpr int32_t FirstCounterValue = WorkerCount - 1;  // rows 0..15 go by index

// What a scene run shares between the thread that runs it and its workers.
// No lock guards it; each member has its own rule:
struct RunState {
  // The scene being rendered: written before the scene's workers start, read
  // once by each at its start.
  int32_t SceneIndex;
  // The last row handed out: set while no worker of the scene runs, then
  // changed only by the workers' fetch-and-add.
  std::atomic<int32_t> RowCounter;
  // The sum of the scene's (or pass's) counts: one atomic add per worker;
  // read and cleared only while no worker runs.
  std::atomic<uint32_t> PassTotal;
  // Where the colours go: set before the first worker starts, only read
  // while workers run; each row is written by one worker alone.
  FrameTargetView FrameTarget;
};

// The one run of the benchmark programs.
extern RunState ProgramRun;

// A kernel bound into a worker at build time: per-scene constants prepared
// once per worker, then one call per row. Row leaves in each of the 600
// entries of a row buffer full of 2400s the escape count of its column, and
// touches nothing else.
template <class Binding>
concept RowKernelBinding = requires(typename Binding::Constants& constants, const typename Binding::Constants& ready,
                                    double value, uint32_t* rowBuffer) {
  { Binding::Prepare(constants, value, value) } -> std::same_as<void>;
  { Binding::Row(ready, value, rowBuffer) } -> std::same_as<void>;
};

// The row loop handed to a binding that runs it itself (a static Rows, which
// may keep pixels of several rows in flight): Claim gives the next row of the
// worker and its cy, or returns false when none is left (and must not be
// called again); Finish takes a row's 600 counts, in any order of the rows
// claimed, once each. Every row claimed is finished before Rows returns.
struct RowLoop {
  bool (*Claim)(void* context, int32_t* row, double* cy);
  void (*Finish)(void* context, int32_t row, const uint32_t* counts);
  void* context;
};

// A row loop of one row, for a kernel that runs row loops to compute a single
// row: it hands out cy once (as row 0) and copies the row's counts into
// rowBuffer. Its functions are plain code of their own, outside the kernels'
// instruction-set units.
struct OneRow {
  double cy;
  uint32_t* rowBuffer;
  bool claimed;
};
RowLoop OneRowLoop(OneRow& one);

// The rows a kernel that runs the row loop itself holds in flight: the q-th
// row it claimed (q from 0) in slot q mod RowsInFlight::Slots, its number in
// the scene and its cy there; the rows are finished in the order claimed.
struct RowsInFlight {
  static constexpr int Slots = 8;
  int32_t row[Slots];
  double cy[Slots];
  int32_t claimed = 0;   // rows claimed
  int32_t finished = 0;  // rows finished, the first ones claimed
  bool left = true;      // whether the loop may have rows left

  // Claims the loop's next row into its slot; false, and no row left from
  // then on, when there is none.
  bool Claim(const RowLoop& loop);
};

template <class Binding>
concept RowLoopBinding = RowKernelBinding<Binding> &&
                         requires(const typename Binding::Constants& ready, const RowLoop& loop) {
                           { Binding::Rows(ready, loop) } -> std::same_as<void>;
                         };

// Told of each row a worker has finished: its index, its counts and their sum.
struct IgnoreRows {
  void operator()(int32_t, const uint32_t*, uint32_t) const {}
};

// One worker's share of a scene: the row equal to its index, then rows
// claimed from state.RowCounter until none is left (a binding with Rows runs
// that loop itself, through a RowLoop); the sum of every count it produced
// goes to state.PassTotal in one atomic add.
template <RowKernelBinding Binding, class RowDone = IgnoreRows>
void RenderRows(RunState& state, int32_t worker, RowDone rowDone = {}) {
  // The worker's local storage, on its own stack, on a 64-byte boundary.
  struct alignas(64) LocalStorage {
    typename Binding::Constants constants;
    alignas(64) uint32_t rowBuffer[ImageSize];
  };
  static_assert(alignof(LocalStorage) == 64 && offsetof(LocalStorage, rowBuffer) % 64 == 0);
  LocalStorage local;

  const Scene scene = SceneTable[state.SceneIndex];
  const double step = PixelStep(scene);
  Binding::Prepare(local.constants, scene.x0, step);

  uint32_t sum = 0;
  // A row's counts into its colours and the sum, then rowDone.
  const auto finish = [&](int32_t r, const uint32_t* counts) {
    uint32_t* pixels = reinterpret_cast<uint32_t*>(state.FrameTarget.base + MarginBytes +
                                                   static_cast<intptr_t>(r) * state.FrameTarget.pitch);
    const uint32_t before = sum;
    for (int c = 0; c < ImageSize; ++c) {
      const uint32_t n = counts[c];
      pixels[c] = ColourTable[n];
      sum += n;
    }
    rowDone(r, counts, sum - before);
  };
  if constexpr (RowLoopBinding<Binding>) {
    // The same rows in the same order of claims, the row loop in the kernel.
    using Finish = decltype(finish);
    struct Context {
      RunState& state;
      const Finish& finishRow;
      double step;
      double y0;
      int32_t next;  // the worker's index, then -1: claimed from the counter
    } context{state, finish, step, scene.y0, worker};
    RowLoop loop;
    loop.Claim = [](void* c, int32_t* row, double* cy) {
      Context& at = *static_cast<Context*>(c);
      const int32_t r = at.next >= 0 ? at.next : at.state.RowCounter.fetch_add(1) + 1;
      at.next = -1;
      if (r >= ImageSize) return false;
      *row = r;
      *cy = PixelCoordinate(at.step, r, at.y0);
      return true;
    };
    loop.Finish = [](void* c, int32_t row, const uint32_t* counts) { static_cast<Context*>(c)->finishRow(row, counts); };
    loop.context = &context;
    Binding::Rows(local.constants, loop);
  } else {
    for (int32_t r = worker; r < ImageSize; r = state.RowCounter.fetch_add(1) + 1) {
      for (uint32_t& entry : local.rowBuffer) entry = IterationLimit;
      Binding::Row(local.constants, PixelCoordinate(step, r, scene.y0), local.rowBuffer);
      finish(r, local.rowBuffer);
    }
  }
  state.PassTotal.fetch_add(sum);
}

// The thread body of the programs' workers: RenderRows on their one run.
template <RowKernelBinding Binding>
void RowWorker(int32_t worker) {
  RenderRows<Binding>(ProgramRun, worker);
}

}  // namespace orv
