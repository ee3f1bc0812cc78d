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
#include <optional>
#include <vector>

#include "cli/engine/kernel_table.h"
#include "cli/report/progress.h"
#include "cli/report/stress_report.h"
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

// Runs the stress test. Progress goes to progress, each wrong scene as a
// note of its own; stop is read after every scene.
StressResult RunStress(const StressPlan& plan, ProgressLine& progress, const std::atomic<bool>& stop);

}  // namespace orv::cli
