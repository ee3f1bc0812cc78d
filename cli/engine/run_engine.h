// The benchmark's schedule on workers that live for the whole engine: each
// job of PersistentWorkers renders scenes one after another (a pass is the
// scenes 7 down to 0), every worker running RenderPieces (job_worker.h) with
// the chosen kernel, each scene into its own 800 x 600 frame in memory. No
// worker waits for the others between the scenes of a job: a timed run of
// any number of passes is one job.
//
// A job reports each scene's sum and, with rows recorded, which worker
// rendered each row and that row's sum; a planted RowFault makes one count
// wrong. Each job also tells how long its workers were busy.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cli/engine/kernel_table.h"
#include "cli/engine/persistent_workers.h"
#include "cli/engine/result.h"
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

  // Renders passes first ... first + count - 1 as one job, each the scenes 7
  // down to 0, and returns the number of scenes rendered whole, in that
  // order (every one unless stopped): the workers read *stop (if given) and
  // the steady clock (with a deadline) as each goes to another scene, and
  // once stop is true or the deadline passed no scene is started.
  // Their outcomes are Outcome(0) on. Passes numbered -1 (untimed) are never
  // given a planted fault.
  int RunPasses(int first, int count, const std::atomic<bool>* stop = nullptr,
                std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
  static constexpr int UntimedPass = -1;

  // One pass as one job (RunPasses), then onScene (if set) for each scene
  // rendered, in order. Returns the number of scenes rendered.
  int RunPass(int pass, const std::function<void(const SceneOutcome&)>& onScene,
              const std::atomic<bool>* stop = nullptr,
              std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

  // Scene i of the last job, in its order; the rows are the engine's until
  // its next job.
  SceneOutcome Outcome(int i) const;
  // The outcome of the scene rendered last.
  SceneOutcome LastScene() const { return Outcome(lastRendered_ - 1); }

  // The frame of a scene as its last rendering left it: 800 x 600 pixels
  // 0x00RRGGBB, row by row; all black before it was rendered.
  std::span<const uint32_t> Frame(int scene) const {
    return {frames_.get() + static_cast<size_t>(scene) * FrameWidth * FrameHeight, FrameWidth * FrameHeight};
  }
  // The frame of the scene rendered last.
  std::span<const uint32_t> Frame() const { return Frame(LastScene().scene); }

  // How long the workers of the last job were inside it, against its span.
  const WorkerTimes& LastJobTimes() const { return lastTimes_; }
  // The last job's span on the steady clock: from just before it was handed
  // to the workers to just after the last of them returned.
  int64_t LastJobNanoseconds() const { return lastSpan_; }

  // The workers started: those asked for, or fewer where the system let no
  // more start (PersistentWorkers).
  int Threads() const { return workers_->Count(); }
  // The processor worker i is bound to, -1 if none.
  int BoundProcessor(int worker) const { return workers_->BoundProcessor(worker); }
  // How many distinct processors the workers are bound to.
  int DistinctProcessors() const;
  // The iterations the workers counted in the last job, summed by the
  // processor each is bound to (-1 for those not bound).
  std::map<int, uint64_t> LastJobIterationsByProcessor() const;

 private:
  // Renders scenes_[0 .. count) as one job and returns how many of them,
  // from the first, are whole.
  int RunJob(int count, const std::atomic<bool>* stop, int64_t deadline);
  // Sizes scenes_ (and the records) for count scenes, each set to its pass
  // and scene with its fault and nothing rendered.
  void PrepareScenes(int count, int firstPass, int firstScene, bool untimed);

  EngineSetup setup_;
  bool record_;  // rows recorded: asked for, or a fault planted
  JobBody body_;
  std::unique_ptr<uint32_t[]> frames_;  // SceneCount frames, one after another
  FrameTargetView frameViews_[SceneCount];
  std::unique_ptr<JobScene[]> scenes_;
  int sceneCapacity_ = 0;
  int sceneCount_ = 0;
  int lastRendered_ = 0;
  std::vector<RowRecord> rows_;  // 600 per scene of the job where rows are recorded
  std::atomic<int64_t> next_{0};
  std::atomic<bool> closed_{false};
  const std::atomic<bool>* stop_ = nullptr;  // of the job being run
  int64_t deadline_ = 0;
  std::vector<WorkerSpan> spans_;
  WorkerTimes lastTimes_;
  int64_t lastSpan_ = 0;
  std::unique_ptr<PersistentWorkers> workers_;
};

}  // namespace orv::cli
