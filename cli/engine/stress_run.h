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
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cli/engine/kernel_table.h"
#include "cli/engine/result.h"
#include "cli/engine/validation.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

struct StressPlan {
  // The result's head as the command settled it; the engine reads the
  // kernel, threads and duration from it and fills in the workers started.
  ResultContext context;
  std::vector<int> processors;  // worker i on processors[i % size]; empty: unbound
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
  std::function<void(const WrongScene&)> wrongScene;
};

// Runs the stress test, telling the listener as it goes; stop is read after
// every scene. The result holds the plan's context with the workers that
// started (context.threadsStarted), a run for each pass (the last one
// unfinished when the time or a stop ended it within the pass: complete
// false) with its workers, time, iterations, speed and wrong scenes, and how
// long it all took; the stop signal is the caller's to fill.
BenchmarkResult RunStress(const StressPlan& plan, const StressListener& listener, const std::atomic<bool>& stop);

}  // namespace orv::cli
