// The benchmark's schedule on workers that live for the whole engine: each
// scene is a job of PersistentWorkers, every worker running RenderRows with
// the chosen kernel on the engine's own RunState and into its own 800 x 600
// frame in memory. A pass is the scenes 7 down to 0.
//
// Runs may be timed scene by scene (RunScene) or driven a pass at a time
// with a callback after each scene and a stop flag read between scenes
// (RunPass). With rows recorded, each scene also tells which worker rendered
// each row and that row's sum; a planted RowFault makes one count wrong.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cli/engine/kernel_table.h"
#include "cli/engine/persistent_workers.h"
#include "core/row_worker.h"
#include "core/scenes.h"

namespace orv::cli {

struct EngineSetup {
  KernelId kernel = KernelId::SixLane;
  // Worker count, 1 or more; worker i is bound to processors[i % size], or
  // left unbound when processors is empty.
  int threads = 1;
  std::vector<int> processors;
  // Record every row's sum and worker (a little slower than without).
  bool recordRows = false;
  // One count to make wrong; implies recordRows.
  std::optional<RowFault> fault;
};

// What one scene gave.
struct SceneOutcome {
  int pass;     // from 0
  int scene;    // 0 ... 7
  uint32_t sum;
  // With rows recorded: rows[r] is row r's sum and worker; empty otherwise.
  std::span<const RowRecord> rows;
};

class RunEngine {
 public:
  // Starts and binds the workers (NoWorkerStarted when none can be started).
  // The kernel must be built in (BodiesOf)
  // and runnable on this processor (std::invalid_argument otherwise). Asks
  // the processor's instruction sets and builds the colour table once per
  // process, before any worker starts.
  explicit RunEngine(const EngineSetup& setup);
  RunEngine(const RunEngine&) = delete;
  RunEngine& operator=(const RunEngine&) = delete;

  // Renders one scene with every worker and returns its sum of counts. The
  // pass number only selects a planted fault.
  uint32_t RunScene(int pass, int scene);

  // Renders the scenes 7 down to 0 of one pass, calling onScene (if set)
  // after each. Before each scene, *stop (if given) is read; once true, the
  // pass ends early. Returns the number of scenes rendered.
  int RunPass(int pass, const std::function<void(const SceneOutcome&)>& onScene,
              const std::atomic<bool>* stop = nullptr);

  // The outcome of the scene rendered last.
  SceneOutcome LastScene() const { return last_; }

  // The frame as the last scene left it: 800 x 600 pixels 0x00RRGGBB, row by row.
  std::span<const uint32_t> Frame() const { return {frame_.get(), FrameWidth * FrameHeight}; }

  // The workers started: those asked for, or fewer where the system let no
  // more start (PersistentWorkers).
  int Threads() const { return workers_->Count(); }
  // The processor worker i is bound to, -1 if none.
  int BoundProcessor(int worker) const { return workers_->BoundProcessor(worker); }
  // How many distinct processors the workers are bound to.
  int DistinctProcessors() const;

 private:
  EngineSetup setup_;
  SceneBody body_;
  std::unique_ptr<uint32_t[]> frame_;
  std::vector<RowRecord> rows_;
  RunState state_;
  SceneWork work_;
  SceneOutcome last_{};
  std::unique_ptr<PersistentWorkers> workers_;
};

}  // namespace orv::cli
