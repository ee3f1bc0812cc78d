#include "cli/engine/run_engine.h"

#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>

#include "core/instruction_sets.h"

namespace orv::cli {
namespace {

std::once_flag ProcessSetUp;

}  // namespace

RunEngine::RunEngine(const EngineSetup& setup)
    : setup_(setup),
      frame_(new uint32_t[FrameWidth * FrameHeight]()),
      rows_(setup.recordRows || setup.fault ? ImageSize : 0),
      state_{0, 0, 0, {reinterpret_cast<uint8_t*>(frame_.get()), FrameWidth * 4}},
      work_{&state_, rows_.data(), NAN, 0} {
  if (setup_.threads < 1) throw std::invalid_argument("a run needs one worker or more");
  const KernelBodies* bodies = BodiesOf(setup_.kernel);
  if (bodies == nullptr) throw std::invalid_argument("the kernel is not built into this program");
  body_ = rows_.empty() ? bodies->plain : bodies->observed;
  std::call_once(ProcessSetUp, [] {
    InitInstructionSets();
    BuildColourTable();
  });
  // A kernel compiled for a set the processor lacks would end the process on
  // its first instruction.
  if (!KernelRuns(setup_.kernel, ProcessorInstructionSets)) {
    throw std::invalid_argument("this processor cannot run the kernel");
  }
  workers_ = std::make_unique<PersistentWorkers>(setup_.threads, setup_.processors,
                                                 [this](int32_t worker) { body_(work_, worker); });
}

uint32_t RunEngine::RunScene(int pass, int scene) {
  // No worker runs here: the scene's state is set plainly; the job's start
  // hands it to the workers and its end hands their results back.
  state_.SceneIndex = scene;
  state_.RowCounter.store(Threads() - 1, std::memory_order_relaxed);  // the rows below go to each worker first
  state_.PassTotal.store(0, std::memory_order_relaxed);
  work_.faultCy = NAN;
  if (setup_.fault && setup_.fault->pass == pass && setup_.fault->scene == scene) {
    const Scene& s = SceneTable[scene];
    work_.faultCy = PixelCoordinate(PixelStep(s), setup_.fault->row, s.y0);
    work_.faultColumn = setup_.fault->column;
  }
  workers_->RunJob();
  const uint32_t sum = state_.PassTotal.load(std::memory_order_relaxed);
  last_ = {pass, scene, sum, {rows_.data(), rows_.size()}};
  return sum;
}

int RunEngine::RunPass(int pass, const std::function<void(const SceneOutcome&)>& onScene,
                       const std::atomic<bool>* stop) {
  int rendered = 0;
  for (int scene = SceneCount - 1; scene >= 0; --scene) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    RunScene(pass, scene);
    ++rendered;
    if (onScene) onScene(last_);
  }
  return rendered;
}

int RunEngine::DistinctProcessors() const {
  std::set<int> seen;
  for (int i = 0; i < Threads(); ++i) {
    if (BoundProcessor(i) >= 0) seen.insert(BoundProcessor(i));
  }
  return static_cast<int>(seen.size());
}

}  // namespace orv::cli
