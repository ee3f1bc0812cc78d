// The row worker: the body of every worker thread. It renders whole rows of
// the scene at SceneIndex, claiming them one at a time from RowCounter, has
// its kernel compute each row's escape counts, writes their colours straight
// into FrameTarget, and adds the sum of its counts to PassTotal once.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/scenes.h"

namespace orv {

inline constexpr int WorkerCount = 16;
inline constexpr int32_t FirstCounterValue = WorkerCount - 1;  // rows 0..15 go by index

// The frame the workers write: the address of its top-left pixel and the
// signed distance in bytes from one row to the next. Pixels are 0x00RRGGBB.
struct FrameTargetView {
  uint8_t* base;
  int32_t pitch;
};

// Shared state of a scene run. SceneIndex and FrameTarget are written before
// the workers exist; RowCounter is set while none runs and afterwards only
// changed by the workers' fetch-and-add; PassTotal takes one add per worker.
extern int32_t SceneIndex;
extern std::atomic<int32_t> RowCounter;
extern std::atomic<uint32_t> PassTotal;
extern FrameTargetView FrameTarget;

// A row kernel leaves in each of the 600 entries of a row buffer full of
// 2400s the escape count of its column, and touches nothing else. A kernel is
// bound into a worker at build time through a binding of this shape:
//
//   struct Binding {
//     struct Constants;                       // per-scene, prepared once per worker
//     static void Prepare(Constants&, double x0, double pixelStep);
//     static void Row(const Constants&, double cy, uint32_t* rowBuffer);
//   };
template <class Binding>
void RowWorker(int32_t worker) {
  // The worker's local storage, on its own stack, on a 64-byte boundary.
  struct alignas(64) LocalStorage {
    typename Binding::Constants constants;
    alignas(64) uint32_t rowBuffer[ImageSize];
  };
  LocalStorage local;

  const Scene scene = SceneTable[SceneIndex];
  const double step = PixelStep(scene);
  Binding::Prepare(local.constants, scene.x0, step);

  uint32_t sum = 0;
  for (int32_t r = worker; r < ImageSize; r = RowCounter.fetch_add(1) + 1) {
    uint32_t* pixels = reinterpret_cast<uint32_t*>(
        FrameTarget.base + MarginBytes + static_cast<intptr_t>(r * FrameTarget.pitch));
    for (uint32_t& entry : local.rowBuffer) entry = IterationLimit;
    const double cy = PixelCoordinate(step, r, scene.y0);
    Binding::Row(local.constants, cy, local.rowBuffer);
    for (int c = 0; c < ImageSize; ++c) {
      const uint32_t n = local.rowBuffer[c];
      pixels[c] = ColourTable[n];
      sum += n;
    }
  }
  PassTotal.fetch_add(sum);
}

}  // namespace orv
