/*
 * Runs passes on one engine until the time or a stop ends them, and checks each scene's sum as the
 * engine reports it through a callback. A wrong sum sends the callback to the reference rows,
 * which a separate one-worker engine renders on first need and which are kept for the rest of the
 * run. The callback and the pass loop share the pass's iterations, start time and wrong scenes,
 * all set afresh before each pass and moved or read into its record afterwards.
 */
#include "cli/engine/stress_run.h"

#include "cli/engine/run_engine.h"
#include "cli/engine/speed.h"
#include "cli/engine/validation.h"
#include "core/scenes.h"

namespace orv::cli {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

constexpr int ReferenceAttempts = 3;

}  // namespace

ReferenceRows::ReferenceRows(KernelId kernel, std::vector<int> processors)
    : kernel_(kernel), processors_(std::move(processors)) {
  if (processors_.empty()) processors_.push_back(-1);  // one unbound worker
}

const std::vector<uint32_t>* ReferenceRows::Of(int scene) {
  if (!tried_[scene]) {
    // Set before the attempts, so a scene that no processor got right is not rendered again at its
    // next error; the empty rows then give null each time.
    tried_[scene] = true;
    const int attempts = std::min<int>(ReferenceAttempts, static_cast<int>(processors_.size()));
    for (int a = 0; a < attempts; ++a) {
      EngineSetup setup;
      setup.kernel = kernel_;
      setup.threads = 1;
      if (processors_[a] >= 0) setup.processors = {processors_[a]};
      setup.recordRows = true;
      RunEngine engine(setup);
      // The setup carries no planted fault, so a fault in the plan does not reach the reference.
      if (engine.RunScene(0, scene) != ExpectedSceneSum(kernel_, scene)) continue;
      const SceneOutcome outcome = engine.LastScene();
      rows_[scene].clear();
      for (const RowRecord& r : outcome.rows) rows_[scene].push_back(r.sum);
      break;
    }
  }
  return rows_[scene].empty() ? nullptr : &rows_[scene];
}

BenchmarkResult RunStress(const StressPlan& plan, const StressListener& listener, const std::atomic<bool>& stop) {
  const KernelId kernel = plan.context.kernel;
  const std::chrono::seconds duration = plan.context.duration;
  EngineSetup setup;
  setup.kernel = kernel;
  setup.threads = plan.context.threads;
  setup.processors = plan.processors;
  setup.recordRows = true;  // the rows of a wrong scene are needed once it is seen
  setup.fault = plan.fault;
  RunEngine engine(setup);
  ReferenceRows reference(kernel, plan.processors);

  BenchmarkResult result;
  result.context = plan.context;
  result.context.threadsStarted = engine.Threads();
  int passes = 0;  // complete
  int errors = 0;
  const Clock::time_point start = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start); };
  double currentSpeed = 0;
  const auto showProgress = [&] {
    if (listener.progress) listener.progress({elapsed(), duration, passes, currentSpeed, errors});
  };
  showProgress();

  // Raised after a scene once a stop is asked for or the time is up.
  std::atomic<bool> end{false};
  for (int pass = 0; !end.load(); ++pass) {
    Clock::time_point passStart = Clock::now();
    uint64_t passIterations = 0;
    std::vector<WrongScene> wrongScenes;
    const auto onScene = [&](const SceneOutcome& outcome) {
      passIterations += outcome.sum;
      const uint32_t expected = ExpectedSceneSum(kernel, outcome.scene);
      if (outcome.sum != expected) {
        WrongScene wrong{outcome.pass + 1, outcome.scene, expected, outcome.sum, {}};
        // The rows are the engine's until its next scene: compare them now.
        // The time spent on the reference is not the pass's.
        const Clock::time_point blameStart = Clock::now();
        // Without a reference the wrong scene is still told and counted, with no rows.
        if (const std::vector<uint32_t>* good = reference.Of(outcome.scene)) {
          for (int r = 0; r < ImageSize; ++r) {
            const RowRecord& row = outcome.rows[static_cast<size_t>(r)];
            if (row.sum != (*good)[r]) {
              wrong.rows.push_back({r, engine.BoundProcessor(row.worker), (*good)[r], row.sum});
            }
          }
        }
        // Moves the pass's start forward by the time spent: a pass of 2 s with 0.5 s of comparing
        // counts as 1.5 s. The run's own start stays, so the duration still includes it.
        passStart += Clock::now() - blameStart;
        if (listener.wrongScene) listener.wrongScene(wrong);
        wrongScenes.push_back(std::move(wrong));
        ++errors;
      }
      if (stop.load() || elapsed() >= duration) end.store(true);
      // Once a pass is complete the speed shown stays that of the last complete one, not of a part
      // of the current.
      if (passes == 0) currentSpeed = MillionsPerSecond(passIterations, Clock::now() - passStart);
      showProgress();
    };
    // A stop asked for during the pass, or the end of the time, ends it at
    // the next scene a worker goes to.
    const int rendered = engine.RunPass(pass, onScene, &stop, start + duration);
    // The end came before any scene was rendered: no empty run is recorded.
    if (rendered == 0) break;
    RunRecord run = TimedRecord(engine.Threads(), Clock::now() - passStart, passIterations);
    run.workers = engine.LastJobTimes();
    run.wrongScenes = std::move(wrongScenes);
    run.complete = rendered == SceneCount;
    result.runs.push_back(std::move(run));
    if (rendered == SceneCount) {
      ++passes;
      currentSpeed = result.runs.back().speed;
      // The last scene's progress was told before this pass was counted, so the new count and
      // speed are told here.
      showProgress();
    }
  }
  result.elapsedSeconds = SecondsBetween(start, Clock::now());
  return result;
}

}  // namespace orv::cli
