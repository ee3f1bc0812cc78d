// The stress test: passes of the eight scenes, one after another on the same
// pinned workers, until the duration ends or a stop is asked for, every
// scene's sum checked against its known value as soon as it is rendered.
// A wrong scene is told at once; its rows are then held against known-good
// row sums so that the fault can be laid at the processor of the worker that
// computed the wrong row.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "cli/engine/kernel_table.h"
#include "cli/engine/validation.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

struct StressPlan {
  KernelId kernel = KernelId::SixLane;
  int threads = 1;
  std::vector<int> processors;  // worker i on processors[i % size]
  std::chrono::seconds duration{10};
  std::optional<RowFault> fault;  // a count to make wrong, for tests
};

// Known-good row sums of each scene, computed when first needed: the scene
// rendered by the same kernel on one worker bound to one of the run's
// processors, and taken only if its sum is the scene's known sum (so that
// the reference is itself checked). Should a processor give a wrong sum, the
// next is tried, up to three.
class ReferenceRows {
 public:
  ReferenceRows(KernelId kernel, std::vector<int> processors);

  // The 600 row sums of the scene, or null when no processor tried gave
  // the known sum.
  const std::vector<uint32_t>* Of(int scene);

 private:
  KernelId kernel_;
  std::vector<int> processors_;
  std::array<std::vector<uint32_t>, 8> rows_;
  std::array<bool, 8> tried_{};
};

struct StressResult {
  int threadsStarted = 0;          // the workers that ran: those asked for, or fewer the system let start (0: not told)
  int passes = 0;                  // passes completed
  uint64_t iterations = 0;         // every scene rendered, in complete passes or not
  std::vector<double> passSpeeds;  // million iterations per second of each complete pass
  int failedPasses = 0;            // passes with at least one wrong scene
  std::vector<SceneMismatch> mismatches;
  double elapsedSeconds = 0;
  int stopSignal = 0;  // the signal that ended the run early, 0 if it ran to its end
};

// Where a stress run stands, as its progress line tells it.
struct StressProgress {
  std::chrono::seconds elapsed{0};
  std::chrono::seconds duration{0};
  int passes = 0;     // passes completed
  double speed = 0;   // of the last pass (while none is complete, of the first so far); 0: nothing measured yet
  int errors = 0;     // wrong scenes so far
};

// What a stress run tells while it runs: its state at the start, after every
// scene and after every complete pass, and each wrong scene as soon as it is
// seen. Either may be empty.
struct StressListener {
  std::function<void(const StressProgress&)> progress;
  std::function<void(const SceneMismatch&)> mismatch;
};

// Runs the stress test, telling the listener as it goes; stop is read after
// every scene.
StressResult RunStress(const StressPlan& plan, const StressListener& listener, const std::atomic<bool>& stop);

}  // namespace orv::cli
