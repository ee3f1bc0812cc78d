// The body of orvmark's workers: one job of scenes (JobWork), rendered
// piece by piece with a kernel bound as the programs' row worker binds it
// (core/row_worker.h), the same rows computed the same way: every count is
// the kernel's count of that pixel, whichever worker renders it and
// whenever.
//
// A worker renders the pieces it claims scene by scene: on reaching a
// scene it prepares the kernel's constants for it; it adds the scene's sum
// and rows once when it leaves it. A kernel that runs the row loop itself
// (RowLoopBinding) is handed the worker's rows of one scene at a time: the
// loop ends where the next claimed piece belongs to another scene, and that
// piece is the first of the next loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "cli/engine/kernel_table.h"
#include "core/row_worker.h"
#include "core/scenes.h"

namespace orv::cli {

inline int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline constexpr int64_t NoDeadline = INT64_MAX;

// Told of each scene a worker starts, before the kernel's constants are
// prepared, and of each row it finishes.
struct IgnoreScenes {
  void Start(const JobScene&) const {}
  void Row(JobScene&, int32_t, uint32_t) const {}
};

template <RowKernelBinding Binding, class Observer = IgnoreScenes>
void RenderPieces(const JobWork& job, int32_t worker, Observer observer = {}) {
  job.spans[worker].start = SteadyNanoseconds();
  // The worker's local storage, on its own stack, on a 64-byte boundary.
  struct alignas(64) LocalStorage {
    typename Binding::Constants constants;
    alignas(64) uint32_t rowBuffer[ImageSize];
  };
  static_assert(alignof(LocalStorage) == 64 && offsetof(LocalStorage, rowBuffer) % 64 == 0);
  LocalStorage local;

  const int64_t pieces = static_cast<int64_t>(job.sceneCount) * ImageSize;
  uint64_t counted = 0;  // every count of the worker's rows
  int64_t piece = worker;  // the first by the worker's index, then claimed
  while (piece < pieces) {
    if (job.closed->load(std::memory_order_relaxed)) break;
    if ((job.stop != nullptr && job.stop->load(std::memory_order_relaxed)) ||
        (job.deadline != NoDeadline && SteadyNanoseconds() >= job.deadline)) {
      job.closed->store(true, std::memory_order_relaxed);
      break;
    }
    const int32_t index = static_cast<int32_t>(piece / ImageSize);
    JobScene& at = job.scenes[index];
    const Scene scene = SceneTable[at.scene];
    const double step = PixelStep(scene);
    observer.Start(at);
    Binding::Prepare(local.constants, scene.x0, step);
    const FrameTargetView frame = job.frames[at.scene];

    uint32_t sum = 0;
    int32_t rows = 0;
    // A row's counts into its colours and the sum. Another pass of the scene
    // may write the same row at the same time, with the same colours: the
    // stores are atomic, and as cheap as plain ones.
    const auto finish = [&](int32_t r, const uint32_t* counts) {
      uint32_t* pixels =
          reinterpret_cast<uint32_t*>(frame.base + MarginBytes + static_cast<intptr_t>(r) * frame.pitch);
      const uint32_t before = sum;
      for (int c = 0; c < ImageSize; ++c) {
        const uint32_t n = counts[c];
        std::atomic_ref<uint32_t>(pixels[c]).store(ColourTable[n], std::memory_order_relaxed);
        sum += n;
      }
      ++rows;
      observer.Row(at, r, sum - before);
    };
    // The next piece after `piece`, or the end: false where it belongs to
    // another scene (it is left in `piece`).
    const auto claimInScene = [&]() {
      piece = job.next->fetch_add(1, std::memory_order_relaxed);
      return piece < pieces && piece / ImageSize == index;
    };
    if constexpr (RowLoopBinding<Binding>) {
      using Finish = decltype(finish);
      using ClaimInScene = decltype(claimInScene);
      struct Context {
        const Finish& finishRow;
        const ClaimInScene& claim;
        const int64_t& piece;
        double step;
        double y0;
        bool first;  // the piece in hand is the loop's first row
      } context{finish, claimInScene, piece, step, scene.y0, true};
      RowLoop loop;
      loop.Claim = [](void* c, int32_t* row, double* cy) {
        Context& in = *static_cast<Context*>(c);
        if (!in.first && !in.claim()) return false;
        in.first = false;
        *row = static_cast<int32_t>(in.piece % ImageSize);
        *cy = PixelCoordinate(in.step, *row, in.y0);
        return true;
      };
      loop.Finish = [](void* c, int32_t row, const uint32_t* counts) {
        static_cast<Context*>(c)->finishRow(row, counts);
      };
      loop.context = &context;
      Binding::Rows(local.constants, loop);
    } else {
      do {
        const int32_t r = static_cast<int32_t>(piece % ImageSize);
        for (uint32_t& entry : local.rowBuffer) entry = IterationLimit;
        Binding::Row(local.constants, PixelCoordinate(step, r, scene.y0), local.rowBuffer);
        finish(r, local.rowBuffer);
      } while (claimInScene());
    }
    at.sum.fetch_add(sum, std::memory_order_relaxed);
    at.rowsDone.fetch_add(rows, std::memory_order_relaxed);
    counted += sum;
  }
  job.spans[worker].end = SteadyNanoseconds();
  job.spans[worker].iterations = counted;
}

}  // namespace orv::cli
