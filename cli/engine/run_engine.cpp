/*
 * Renders scenes as jobs on one group of workers. PrepareScenes lays a job out in scenes_, then
 * RunJob resets the shared counter and flags, has the workers run the chosen kernel body over it,
 * and turns their spans into times and a count of whole scenes. RunScene, RunPasses and RunPass
 * lay out different jobs; the accessors read what the last job left, so the next one replaces
 * their answers. The members are shared without a lock, so calls on one engine must not overlap.
 */
#include "cli/engine/run_engine.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>

#include "cli/engine/job_worker.h"
#include "core/instruction_sets.h"

namespace orv::cli {
namespace {

std::once_flag ProcessSetUp;

constexpr size_t FramePixels = static_cast<size_t>(FrameWidth) * FrameHeight;

}  // namespace

RunEngine::RunEngine(const EngineSetup& setup)
    : setup_(setup), frames_(new uint32_t[FramePixels * SceneCount]()) {
  if (setup_.threads < 1) throw std::invalid_argument("a run needs one worker or more");
  const KernelBodies* bodies = BodiesOf(setup_.kernel);
  if (bodies == nullptr) throw std::invalid_argument("the kernel is not built into this program");
  record_ = setup_.recordRows || setup_.fault.has_value();
  body_ = record_ ? bodies->observed : bodies->plain;
  for (int s = 0; s < SceneCount; ++s) {
    frameViews_[s] = {reinterpret_cast<uint8_t*>(frames_.get() + static_cast<size_t>(s) * FramePixels), FrameWidth * 4};
  }
  spans_.resize(static_cast<size_t>(setup_.threads));
  std::call_once(ProcessSetUp, [] {
    InitInstructionSets();
    BuildColourTable();
  });
  // A kernel compiled for a set the processor lacks would end the process on
  // its first instruction.
  if (!KernelRuns(setup_.kernel, ProcessorInstructionSets)) {
    throw std::invalid_argument("this processor cannot run the kernel");
  }
  // The JobWork is built anew in each job, so it picks up that job's scenes_, stop_ and deadline_.
  // workers_ is the last member declared and so destroyed first, while everything this lambda
  // reads still exists.
  workers_ = std::make_unique<PersistentWorkers>(setup_.threads, setup_.processors, [this](int32_t worker) {
    const JobWork work{scenes_.get(), sceneCount_, &next_, frameViews_, stop_, deadline_, &closed_, spans_.data()};
    body_(work, worker);
  });
}

void RunEngine::PrepareScenes(int count, int firstPass, int firstScene, bool untimed) {
  // JobScene holds atomics and cannot be moved, so a larger job gets a new array instead of a
  // grown one; a smaller job reuses the front of the old.
  if (count > sceneCapacity_) {
    scenes_.reset(new JobScene[static_cast<size_t>(count)]);
    sceneCapacity_ = count;
  }
  sceneCount_ = count;
  // Sized before the loop, since growing may move the storage that at.rows points into.
  if (record_) rows_.resize(static_cast<size_t>(count) * ImageSize);
  // Scene firstScene of pass firstPass, then on down, 7 after 0 in the next pass.
  int pass = firstPass;
  int scene = firstScene;
  for (int i = 0; i < count; ++i) {
    JobScene& at = scenes_[i];
    at.pass = untimed ? UntimedPass : pass;
    at.scene = scene;
    // NaN equals no coordinate, so a scene without a fault matches no row.
    at.faultCy = NAN;
    at.faultColumn = 0;
    at.rows = record_ ? rows_.data() + static_cast<size_t>(i) * ImageSize : nullptr;
    at.sum.store(0, std::memory_order_relaxed);
    at.rowsDone.store(0, std::memory_order_relaxed);
    const std::optional<RowFault>& fault = setup_.fault;
    if (fault && !untimed && fault->pass == pass && fault->scene == scene) {
      const Scene& s = SceneTable[scene];
      at.faultCy = PixelCoordinate(PixelStep(s), fault->row, s.y0);
      at.faultColumn = fault->column;
    }
    if (--scene < 0) {
      scene = SceneCount - 1;
      ++pass;
    }
  }
}

int RunEngine::RunJob(int count, const std::atomic<bool>* stop, int64_t deadline) {
  // No worker runs here: the job is set plainly; its start hands it to the
  // workers and its end hands their results back.
  next_.store(Threads(), std::memory_order_relaxed);  // pieces below go to each worker first
  closed_.store(false, std::memory_order_relaxed);
  stop_ = stop;
  deadline_ = deadline;
  const int64_t start = SteadyNanoseconds();
  workers_->RunJob();
  const int64_t end = SteadyNanoseconds();
  // The flag is the caller's and may be gone after this call.
  stop_ = nullptr;
  lastSpan_ = end - start;

  lastTimes_ = {};
  for (int w = 0; w < Threads(); ++w) {
    const WorkerSpan& span = spans_[static_cast<size_t>(w)];
    // Clamping keeps start <= entered <= left <= end, so a worker's three parts add up to the
    // job's span: in at 10 and out at 90 of 100 gives 10, 80 and 10. Four such workers make span
    // 400.
    const int64_t entered = std::clamp(span.start, start, end);
    const int64_t left = std::clamp(span.end, entered, end);
    lastTimes_.span += end - start;
    lastTimes_.starting += entered - start;
    lastTimes_.busy += left - entered;
    lastTimes_.waiting += end - left;
  }
  // Counts up to the first unfinished scene: if a stop leaves the third of eight partial, the
  // result is 2 even where a later one is done.
  int whole = 0;
  while (whole < count && scenes_[whole].rowsDone.load(std::memory_order_relaxed) == ImageSize) ++whole;
  lastRendered_ = whole;
  return whole;
}

uint32_t RunEngine::RunScene(int pass, int scene) {
  PrepareScenes(1, pass, scene, pass < 0);
  RunJob(1, nullptr, NoDeadline);
  return scenes_[0].sum.load(std::memory_order_relaxed);
}

int RunEngine::RunPasses(int first, int count, const std::atomic<bool>* stop,
                         std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (count <= 0) return 0;
  // The sign of first decides for the whole job: first -1 with count 3 gives three untimed passes,
  // not passes -1, 0 and 1.
  PrepareScenes(count * SceneCount, first, SceneCount - 1, first < 0);
  const int64_t until =
      deadline ? std::chrono::duration_cast<std::chrono::nanoseconds>(deadline->time_since_epoch()).count() : NoDeadline;
  return RunJob(count * SceneCount, stop, until);
}

int RunEngine::RunPass(int pass, const std::function<void(const SceneOutcome&)>& onScene,
                       const std::atomic<bool>* stop,
                       std::optional<std::chrono::steady_clock::time_point> deadline) {
  const int rendered = RunPasses(pass, 1, stop, deadline);
  if (onScene) {
    for (int i = 0; i < rendered; ++i) onScene(Outcome(i));
  }
  return rendered;
}

SceneOutcome RunEngine::Outcome(int i) const {
  // LastScene asks for -1 when no scene was rendered whole and gets the empty outcome. The upper
  // bound is the job's size, so after a stop an index past the whole scenes can give a partial
  // sum.
  if (i < 0 || i >= sceneCount_) return {};
  const JobScene& at = scenes_[i];
  std::span<const RowRecord> rows;
  if (at.rows != nullptr) rows = {at.rows, static_cast<size_t>(ImageSize)};
  return {at.pass, at.scene, at.sum.load(std::memory_order_relaxed), rows};
}

std::map<int, uint64_t> RunEngine::LastJobIterationsByProcessor() const {
  std::map<int, uint64_t> counted;
  // Added up, since workers share a processor when there are more of them than processors.
  for (int w = 0; w < Threads(); ++w) counted[BoundProcessor(w)] += spans_[static_cast<size_t>(w)].iterations;
  return counted;
}

int RunEngine::DistinctProcessors() const {
  std::set<int> seen;
  for (int i = 0; i < Threads(); ++i) {
    if (BoundProcessor(i) >= 0) seen.insert(BoundProcessor(i));
  }
  return static_cast<int>(seen.size());
}

}  // namespace orv::cli
