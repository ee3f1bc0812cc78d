/*
 * Checks a run's sums against the kernel's known facts, first each pass's total and then its
 * scenes, and picks from the findings the one to name first.
 */
#include "cli/engine/validation.h"

#include <algorithm>

namespace orv::cli {

uint32_t ExpectedSceneSum(KernelId kernel, int scene) { return FactsOf(kernel).sceneSums[scene]; }

uint64_t RunSums::Iterations() const {
  uint64_t total = 0;
  for (uint32_t s : sceneSums) total += s;
  return total;
}

std::vector<WrongSum> CheckRun(KernelId kernel, const RunSums& sums) {
  std::vector<WrongSum> found;
  const uint32_t passTotal = FactsOf(kernel).passTotal;
  for (int pass = 0; pass < sums.passes; ++pass) {
    // Wraps at 32 bits like the known total. Errors of +5 and -5 in two scenes leave it right, but
    // the loop over the scenes still finds both.
    uint32_t total = 0;
    for (int scene = 0; scene < SceneCount; ++scene) total += sums.At(pass, scene);
    if (total != passTotal) found.push_back({pass + 1, WrongSum::AllScenes, passTotal, total});
    for (int scene = SceneCount - 1; scene >= 0; --scene) {
      const uint32_t expected = ExpectedSceneSum(kernel, scene);
      if (sums.At(pass, scene) != expected) found.push_back({pass + 1, scene, expected, sums.At(pass, scene)});
    }
  }
  return found;
}

const WrongSum& FirstWrongSum(const std::vector<WrongSum>& wrong) {
  const auto scene = std::find_if(wrong.begin(), wrong.end(), [](const WrongSum& w) { return w.scene >= 0; });
  return scene != wrong.end() ? *scene : wrong.front();
}

}  // namespace orv::cli
