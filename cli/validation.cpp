/*
 * Holds the exact sums a right run must give and compares a run with them. The kernel's rule picks
 * the table, and CheckRun returns every difference, so an empty list means a right run.
 */
#include "cli/validation.h"

namespace orv::cli {
namespace {

// The scene sums of scenes 0 ... 7 by each rule. The six-lane kernel's real
// parts of columns 0 ... 5 come from additions, which moves a few counts of
// scenes 1 and 2.
constexpr uint32_t ProductRuleSums[SceneCount] = {144531206u, 131066328u, 46590910u, 84948708u,
                                                  471153019u, 47006478u,  8002243u,  65625133u};
constexpr uint32_t SixLaneRuleSums[SceneCount] = {144531206u, 131066316u, 46590837u, 84948708u,
                                                  471153019u, 47006478u,  8002243u,  65625133u};

constexpr uint32_t Total(const uint32_t (&sums)[SceneCount]) {
  uint32_t total = 0;
  for (uint32_t s : sums) total += s;
  return total;
}
// A mistyped entry stops the build here, unless errors cancel out. The totals differ by 85: 12 in
// scene 1 and 73 in scene 2.
static_assert(Total(ProductRuleSums) == 998924025u);
static_assert(Total(SixLaneRuleSums) == 998923940u);

}  // namespace

// The scene is not checked: it must be 0 to SceneCount - 1.
uint32_t ExpectedSceneSum(KernelId kernel, int scene) {
  const bool additions = FactsOf(kernel).rule == RealPartRule::FirstSixByAdditions;
  return (additions ? SixLaneRuleSums : ProductRuleSums)[scene];
}

// Needs 64 bits: five passes of about 999 million already exceed 2^32.
uint64_t RunSums::Iterations() const {
  uint64_t total = 0;
  for (uint32_t s : sceneSums) total += s;
  return total;
}

std::vector<Mismatch> CheckRun(KernelId kernel, const RunSums& sums) {
  std::vector<Mismatch> found;
  const uint32_t passTotal = FactsOf(kernel).passTotal;
  for (int pass = 0; pass < sums.passes; ++pass) {
    uint32_t total = 0;
    for (int scene = 0; scene < SceneCount; ++scene) total += sums.At(pass, scene);
    if (total != passTotal) found.push_back({pass + 1, Mismatch::AllScenes, passTotal, total});
    // Checked even when the total is right, since errors in two scenes can cancel out.
    for (int scene = SceneCount - 1; scene >= 0; --scene) {
      const uint32_t expected = ExpectedSceneSum(kernel, scene);
      if (sums.At(pass, scene) != expected) found.push_back({pass + 1, scene, expected, sums.At(pass, scene)});
    }
  }
  return found;
}

}  // namespace orv::cli
