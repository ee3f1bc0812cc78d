// The run series of the engine: every processor's figure, then the one-core
// figures (one a kind of core), each run on fresh workers and checked as it
// ends, the listener told in order; a planted fault counted across the
// figures; what each processor counted; a listener that ends the series
// early. Whole passes, so few of them: one a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "cli/engine/run_series.h"
#include "cli/engine/timed_run.h"
#include "cli/host/processor_budget.h"
#include "core/scenes.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"

namespace orv::cli {
namespace {

constexpr int CheapScene = 6;  // about 22 iterations a pixel
constexpr uint32_t CheapSceneSum = scene_sums::ProductRule[CheapScene];  // the same by either rule

// On x86-64 the six-lane kernel, whose first six real parts come from
// additions; elsewhere the portable kernel, by the product rule.
#if defined(__x86_64__)
constexpr KernelId Kernel = KernelId::SixLane;
constexpr reference::RealParts Rule = reference::RealParts::FirstSixByAdditions;
constexpr uint32_t PassTotal = scene_sums::FirstSixByAdditionsPassTotal;
#else
constexpr KernelId Kernel = KernelId::Portable;
constexpr reference::RealParts Rule = reference::RealParts::ProductRule;
constexpr uint32_t PassTotal = scene_sums::ProductRulePassTotal;
#endif

RunPlan PlanOf(int threads, int runs, bool oneCore) {
  RunPlan plan;
  plan.context.command = "run";
  plan.context.version = "series test";
  plan.context.kernel = Kernel;
  plan.context.threads = threads;
  plan.context.passes = 1;
  plan.context.warmupPasses = 0;
  plan.runs = runs;
  plan.processors = AffinityProcessors();
  plan.oneCore = oneCore;
  return plan;
}

// What the listener hears, as lines: "started 2 threads", "timed 1", "ended all 1", "ended one 1",
// "ended one slow 1" (a one-core figure of a kind).
struct Heard {
  std::vector<std::string> lines;

  RunListener Listener(bool goOnAfterStart = true, int endAfter = 0) {
    RunListener listener;
    listener.started = [this, goOnAfterStart](const BenchmarkResult& result) {
      lines.push_back("started " + std::to_string(result.context.threadsStarted) + " threads, " +
                      std::to_string(result.runs.size()) + " runs");
      return goOnAfterStart;
    };
    listener.timedRun = [this](int run, const std::function<void()>& measure) {
      lines.push_back("timed " + std::to_string(run));
      measure();
    };
    listener.ended = [this, endAfter](Series series, const std::string& kind, int run, const RunRecord&) {
      lines.push_back(std::string(series == Series::OneCore ? "ended one " : "ended all ") +
                      (kind.empty() ? "" : kind + " ") + std::to_string(run));
      return endAfter == 0 || static_cast<int>(lines.size()) < endAfter;
    };
    return listener;
  }
};

TEST(RunSeries, EveryProcessorsFigureThenOneCoreAndAFaultCountedAcrossBoth) {
  RunPlan plan = PlanOf(2, 2, true);
  // Run 3 is the one-core figure's first.
  const RowFault row{0, CheapScene, 300, 7};
  plan.fault = PlantedFault{3, row};
  Heard heard;
  const BenchmarkResult result = RunSeries(plan, heard.Listener());

  // The header once the first workers run; every processor's runs timed
  // through the hook, the one-core runs without it.
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"started 2 threads, 0 runs", "timed 1", "ended all 1", "timed 2",
                                                    "ended all 2", "ended one 1", "ended one 2"}));
  EXPECT_EQ(result.context.version, "series test");
  EXPECT_EQ(result.context.threadsStarted, 2);
  EXPECT_EQ(result.context.usedProcessors, std::min<int>(2, static_cast<int>(plan.processors.size())));
  ASSERT_EQ(result.runs.size(), 2u);
  ASSERT_EQ(result.oneCore.size(), 1u);
  ASSERT_EQ(result.oneCore[0].runs.size(), 2u);
  for (const RunRecord& run : result.runs) {
    EXPECT_EQ(run.threads, 2);
    EXPECT_EQ(run.iterations, PassTotal);
    EXPECT_TRUE(run.Valid());
    EXPECT_GT(run.speed, 0);
  }
  EXPECT_EQ(result.oneCore[0].runs[0].threads, 1);
  EXPECT_EQ(result.oneCore[0].runs[1].threads, 1);
  EXPECT_TRUE(result.oneCore[0].runs[1].Valid());

  // The planted run's pass total and its scene are wrong by the one count moved.
  const uint32_t count = reference::SceneCounts(CheapScene, Rule)[300 * ImageSize + 7];
  const uint32_t moved = count == IterationLimit ? count - 1 : count + 1;
  const std::vector<WrongSum>& wrong = result.oneCore[0].runs[0].wrongSums;
  ASSERT_EQ(wrong.size(), 2u);
  EXPECT_EQ(wrong[0].pass, 1);
  EXPECT_EQ(wrong[0].scene, WrongSum::AllScenes);
  EXPECT_EQ(wrong[0].expected, PassTotal);
  EXPECT_EQ(wrong[0].got, PassTotal - count + moved);
  EXPECT_EQ(wrong[1].pass, 1);
  EXPECT_EQ(wrong[1].scene, CheapScene);
  EXPECT_EQ(wrong[1].expected, CheapSceneSum);
  EXPECT_EQ(wrong[1].got, CheapSceneSum - count + moved);
  // The scene says more than the total: it is the one a report names.
  EXPECT_EQ(FirstWrongSum(wrong).scene, CheapScene);
  EXPECT_FALSE(result.Valid());
}

// The iterations a run's processors counted, which add up to its count.
uint64_t Counted(const RunRecord& run) {
  uint64_t total = 0;
  for (const auto& [processor, iterations] : run.processorIterations) total += iterations;
  return total;
}

TEST(RunSeries, OneCoreFigureOnEachKindBoundToItsProcessor) {
  RunPlan plan = PlanOf(2, 1, true);
  if (plan.processors.empty()) GTEST_SKIP() << "no affinity mask: the workers run unbound";
  // Two kinds on the first two processors (the same one where only one is
  // allowed): the fast kind's figure first, the slow one's second; run 3,
  // the slow kind's, is planted.
  const int fast = plan.processors.front();
  const int slow = plan.processors.size() > 1 ? plan.processors[1] : fast;
  plan.oneCoreTargets = {{"fast", fast}, {"slow", slow}};
  plan.fault = PlantedFault{3, RowFault{0, CheapScene, 300, 7}};
  Heard heard;
  const BenchmarkResult result = RunSeries(plan, heard.Listener());

  EXPECT_EQ(heard.lines, (std::vector<std::string>{"started 2 threads, 0 runs", "timed 1", "ended all 1",
                                                    "ended one fast 1", "ended one slow 1"}));
  ASSERT_EQ(result.oneCore.size(), 2u);
  EXPECT_EQ(result.oneCore[0].kind, "fast");
  EXPECT_EQ(result.oneCore[0].processor, fast);
  ASSERT_EQ(result.oneCore[0].runs.size(), 1u);
  EXPECT_TRUE(result.oneCore[0].runs[0].Valid());
  EXPECT_EQ(result.oneCore[1].kind, "slow");
  EXPECT_EQ(result.oneCore[1].processor, slow);
  ASSERT_EQ(result.oneCore[1].runs.size(), 1u);
  EXPECT_FALSE(result.oneCore[1].runs[0].Valid());
  EXPECT_FALSE(result.Valid());

  // Each one-core run counted on its processor alone, every processor's run
  // on the processors of the mask, and what they counted is the run's count.
  EXPECT_EQ(result.oneCore[0].runs[0].processorIterations, (std::map<int, uint64_t>{{fast, PassTotal}}));
  EXPECT_EQ(result.oneCore[1].runs[0].processorIterations.begin()->first, slow);
  EXPECT_EQ(result.oneCore[1].runs[0].processorIterations.size(), 1u);
  ASSERT_EQ(result.runs.size(), 1u);
  EXPECT_EQ(Counted(result.runs[0]), result.runs[0].iterations);
  for (const auto& [processor, iterations] : result.runs[0].processorIterations) {
    EXPECT_NE(std::find(plan.processors.begin(), plan.processors.end(), processor), plan.processors.end()) << processor;
  }
}

TEST(RunSeries, ListenerEndsTheSeriesAtOnce) {
  {
    // Refused at the start: the workers ran nothing.
    Heard heard;
    const BenchmarkResult result = RunSeries(PlanOf(2, 2, true), heard.Listener(false));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"started 2 threads, 0 runs"}));
    EXPECT_TRUE(result.runs.empty());
    EXPECT_TRUE(result.OneCoreSpeeds().empty());
  }
  {
    // Ended after its first run, and no one-core figure asked for.
    Heard heard;
    const BenchmarkResult result = RunSeries(PlanOf(2, 3, false), heard.Listener(true, 3));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"started 2 threads, 0 runs", "timed 1", "ended all 1"}));
    ASSERT_EQ(result.runs.size(), 1u);
    EXPECT_TRUE(result.runs[0].Valid());
    EXPECT_TRUE(result.OneCoreSpeeds().empty());
  }
}

}  // namespace
}  // namespace orv::cli

namespace orv::cli {
namespace {

TEST(PassesForMinimumTime, RunsOfMorePassesUntilOneLastsATenthOverTheLeastTime) {
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  struct Case {
    const char* what;
    int passes;
    milliseconds perPass;  // each pass of a sizing run lasts this long
    milliseconds least;
    std::vector<int> runs;  // the passes of each sizing run
    int found;
  };
  const Case cases[] = {
      {"no least time: no run", 10, milliseconds(30), milliseconds(0), {}, 10},
      // 1 pass: 300 ms of the 1100 ms aimed at; 1100 / 300 * 1.2 = 4.4, so 5
      // passes, 1500 ms.
      {"one step up", 1, milliseconds(300), milliseconds(1000), {1, 5}, 5},
      // 10 passes: 10 ms; 1100 / 10 * 1.2 = 132 is held to ten times: 100
      // passes, 100 ms; 13.2 held to ten again: 1000 passes, 1000 ms; then
      // 1100 / 1000 * 1.2 = 1.32, so 1320 passes, 1320 ms.
      {"ten times at most a step", 10, milliseconds(1), milliseconds(1000), {10, 100, 1000, 1320}, 1320},
      // Already long enough: the passes as asked, after one run that shows it.
      {"long enough already", 10, milliseconds(200), milliseconds(1000), {10}, 10},
      // Just short of a tenth more: 1000 ms < 1100 ms, so one step: 1.32 -> 2 passes.
      {"short of the tenth", 1, milliseconds(1000), milliseconds(1000), {1, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> runs;
    const int found = PassesForMinimumTime(
        [&](int passes) {
          runs.push_back(passes);
          return nanoseconds(c.perPass) * passes;
        },
        c.passes, c.least);
    EXPECT_EQ(found, c.passes > 0 ? c.found : 0);
    EXPECT_EQ(runs, c.runs);
  }
  // A run that takes no time at all: ten times the passes each step, until
  // the next step would pass the most (2^20).
  std::vector<int> runs;
  EXPECT_EQ(PassesForMinimumTime(
                [&](int passes) {
                  runs.push_back(passes);
                  return nanoseconds(0);
                },
                1, milliseconds(1)),
            MostPasses);
  EXPECT_EQ(runs, (std::vector<int>{1, 10, 100, 1000, 10000, 100000, 1000000}));
}

}  // namespace
}  // namespace orv::cli
