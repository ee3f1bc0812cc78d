// The check of a run's sums against the figures every correct run counts:
// a mismatch names its pass and scene with the count expected and got.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cli/engine/validation.h"
#include "tests/support/scene_sums.h"

namespace orv::cli {
namespace {

constexpr const uint32_t (&ProductSums)[SceneCount] = scene_sums::ProductRule;
constexpr const uint32_t (&SixLaneSums)[SceneCount] = scene_sums::FirstSixByAdditions;

RunSums SumsOf(const uint32_t (&scenes)[SceneCount], int passes) {
  RunSums sums(passes);
  for (int p = 0; p < passes; ++p) {
    for (int s = 0; s < SceneCount; ++s) sums.At(p, s) = scenes[s];
  }
  return sums;
}

TEST(CheckRun, CorrectRunsOfEitherRuleHaveNoMismatch) {
  EXPECT_TRUE(CheckRun(KernelId::Pair, SumsOf(ProductSums, 10)).empty());
  EXPECT_TRUE(CheckRun(KernelId::SixLane, SumsOf(SixLaneSums, 10)).empty());
  EXPECT_EQ(SumsOf(ProductSums, 10).Iterations(), 9989240250u);
  EXPECT_EQ(SumsOf(SixLaneSums, 10).Iterations(), 9989239400u);
}

TEST(CheckRun, NamesPassSceneExpectedAndGot) {
  RunSums sums = SumsOf(SixLaneSums, 10);
  sums.At(6, 4) += 1;  // the seventh pass, scene 4
  const std::vector<WrongSum> found = CheckRun(KernelId::SixLane, sums);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].pass, 7);
  EXPECT_EQ(found[0].scene, WrongSum::AllScenes);
  EXPECT_EQ(found[0].expected, scene_sums::FirstSixByAdditionsPassTotal);
  EXPECT_EQ(found[0].got, scene_sums::FirstSixByAdditionsPassTotal + 1);
  EXPECT_EQ(found[1].pass, 7);
  EXPECT_EQ(found[1].scene, 4);
  EXPECT_EQ(found[1].expected, SixLaneSums[4]);
  EXPECT_EQ(found[1].got, SixLaneSums[4] + 1);
}

// A wrong sum in each edge of the run, the first and last scene and pass,
// is named with its pass and scene after its pass's total, and is the one a
// report names first.
TEST(CheckRun, NamesAWrongSumInTheFirstAndLastSceneAndPass) {
  struct Case {
    int pass, scene;  // pass from 0 here; named from 1
    const char* what;
  };
  const Case cases[] = {
      {0, 0, "first pass, scene 0 (rendered last)"},
      {9, 0, "last pass, scene 0"},
      {0, 7, "first pass, scene 7 (rendered first)"},
      {9, 7, "last pass, scene 7"},
  };
  for (const Case& c : cases) {
    RunSums sums = SumsOf(SixLaneSums, 10);
    sums.At(c.pass, c.scene) -= 3;
    const std::vector<WrongSum> found = CheckRun(KernelId::SixLane, sums);
    ASSERT_EQ(found.size(), 2u) << c.what;
    EXPECT_EQ(found[0].pass, c.pass + 1) << c.what;
    EXPECT_EQ(found[0].scene, WrongSum::AllScenes) << c.what;
    EXPECT_EQ(found[0].got, scene_sums::FirstSixByAdditionsPassTotal - 3) << c.what;
    EXPECT_EQ(found[1].pass, c.pass + 1) << c.what;
    EXPECT_EQ(found[1].scene, c.scene) << c.what;
    EXPECT_EQ(found[1].expected, SixLaneSums[c.scene]) << c.what;
    EXPECT_EQ(found[1].got, SixLaneSums[c.scene] - 3) << c.what;
    EXPECT_EQ(FirstWrongSum(found).scene, c.scene) << c.what;
  }
}

TEST(CheckRun, TheOtherRulesSumsDifferInScenesOneAndTwo) {
  // Product-rule counts held against the six-lane kernel's rule, and back.
  for (const auto& [kernel, sums] : {std::pair{KernelId::SixLane, SumsOf(ProductSums, 1)},
                                     std::pair{KernelId::Pair, SumsOf(SixLaneSums, 1)}}) {
    const std::vector<WrongSum> found = CheckRun(kernel, sums);
    ASSERT_EQ(found.size(), 3u) << FactsOf(kernel).name;
    EXPECT_EQ(found[0].scene, WrongSum::AllScenes);
    EXPECT_EQ(found[1].scene, 2);
    EXPECT_EQ(found[2].scene, 1);
  }
}

TEST(CheckRun, SwappedScenesKeepThePassTotalButNotTheScenes) {
  RunSums sums = SumsOf(ProductSums, 2);
  std::swap(sums.At(1, 3), sums.At(1, 5));
  const std::vector<WrongSum> found = CheckRun(KernelId::Pair, sums);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].pass, 2);
  EXPECT_EQ(found[0].scene, 5);
  EXPECT_EQ(found[1].scene, 3);
}

}  // namespace
}  // namespace orv::cli
