// The score, the elapsed time and the processor test of the benchmark run.
#include <gtest/gtest.h>

#include "core/benchmark_run.h"
#include "core/instruction_sets.h"
#include "core/processor_words.h"

namespace orv {
namespace {

TEST(ComputeScore, RoundsToNearestWithHalfwayCasesToEven) {
  struct Case {
    uint32_t grandTotal, units;
    int32_t score;
  };
  const Case cases[] = {
      {5, 2, 2},                    // 2.5 goes down to even
      {7, 2, 4},                    // 3.5 goes up to even
      {3, 2, 2},                    // 1.5 goes up to even
      {1, 2, 0},                    // 0.5 goes down to even
      {10, 4, 2},                   // 2.5 again, from other operands
      {11, 4, 3},                   // 2.75
      {9, 4, 2},                    // 2.25
      {1200000000, 1250, 960000},   // 1.2e9 over 10 s: 960.000 million per second
      {1248655030, 1000, 1248655},  // 1248655.03
      {1248655030, 1, 1248655030},  // the largest total over one unit
      {2, 3, 1},                    // 0.667
      {1, 3, 0},                    // 0.333
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeScore(c.grandTotal, c.units), c.score) << c.grandTotal << " / " << c.units;
  }
}

TEST(ComputeScore, ARunShorterThanOneUnitCountsAsOneUnit) {
  EXPECT_EQ(ComputeScore(1248654920, 0), 1248654920);
  EXPECT_EQ(ComputeScore(0, 0), 0);
}

TEST(ElapsedUnits, EighthsOfTheTickDifferenceModulo2To32) {
  struct Case {
    uint32_t start, end, units;
  };
  const Case cases[] = {
      {1000, 1000, 0},              // no time
      {1000, 1007, 0},              // 7 ms: the remainder is dropped
      {1000, 1008, 1},              // 8 ms: one unit
      {1000, 11000, 1250},          // 10 s
      {0xFFFFFFF0u, 0x00000010u, 4},  // the tick wraps: 32 ms
      {0xFFFFFFFFu, 0x00000007u, 1},  // wraps: 8 ms
      {0x80000000u, 0x7FFFFFF8u, 0x1FFFFFFFu},  // almost a whole cycle
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedUnits(c.start, c.end), c.units) << c.start << " -> " << c.end;
  }
}

TEST(HasSse2, AgreesWithTheProcessor) {
  // Every x86-64 processor has SSE2; ask the compiler's own probe as well.
  __builtin_cpu_init();
  EXPECT_EQ(HasSse2(), __builtin_cpu_supports("sse2") != 0);
  EXPECT_TRUE(HasSse2());
  EXPECT_NE(Cpuid(1, 0).edx & (1u << 26), 0u);
}

}  // namespace
}  // namespace orv
