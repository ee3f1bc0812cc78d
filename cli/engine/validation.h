// What a correct run counts, and the check of a run's scene sums against it.
// Every scene's sum of escape counts is exact and the same on every machine
// for a given rule of forming real parts; a sum that differs means the
// machine (or the code) computed something wrong.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/scenes.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

// The sum of the escape counts of one scene (0 ... 7) by the kernel's rule.
uint32_t ExpectedSceneSum(KernelId kernel, int scene);

// A wrong sum of a timed run: a scene's sum of counts, or a pass's total,
// that is not what it must be. Passes are numbered from 1 as the reports
// show them; scene is the scene's index 0 ... 7, or AllScenes for the pass's
// total.
struct WrongSum {
  static constexpr int AllScenes = -1;
  int pass;
  int scene;
  uint32_t expected;
  uint32_t got;
};

// The sums of one run, pass by pass: sums[pass * SceneCount + scene] for
// scene index 0 ... 7 of the pass.
struct RunSums {
  int passes;
  std::vector<uint32_t> sceneSums;

  explicit RunSums(int passCount) : passes(passCount), sceneSums(static_cast<size_t>(passCount) * SceneCount) {}
  uint32_t& At(int pass, int scene) { return sceneSums[static_cast<size_t>(pass) * SceneCount + scene]; }
  uint32_t At(int pass, int scene) const { return sceneSums[static_cast<size_t>(pass) * SceneCount + scene]; }
  // Every count of the run: the sum of all scene sums, without wrapping.
  uint64_t Iterations() const;
};

// Each pass's total (a 32-bit sum of its scenes, as the benchmark forms it)
// against the kernel's pass total, and each scene against its sum. The pass
// total comes first for each pass, then its wrong scenes in the order 7 ... 0.
std::vector<WrongSum> CheckRun(KernelId kernel, const RunSums& sums);

// The wrong sum a report names first of a run's (CheckRun's order; at least
// one): its first wrong scene, which says more than the wrong pass total it
// causes, else the first wrong total.
const WrongSum& FirstWrongSum(const std::vector<WrongSum>& wrong);

// A row whose sum of counts differs from the known-good one, and the logical
// processor of the worker that computed it (-1 where that is not known).
struct WrongRow {
  int row = 0;
  int processor = -1;
  uint32_t expected = 0;
  uint32_t got = 0;
};

// A wrong scene of a stress or scaling run: a scene whose sum of counts
// differed from its known total, seen as soon as it was rendered, with the
// rows to blame.
struct WrongScene {
  int pass = 0;  // counted from 1
  int scene = 0;
  uint64_t expected = 0;
  uint64_t got = 0;
  std::vector<WrongRow> rows;  // empty when no single row could be blamed
};

}  // namespace orv::cli
