// The schedule model's replay against small fixtures worked out by hand from
// the definitions in tools/schedule_model.h: a pixel's occupancy, a piece
// replayed through lanes, and the policies' makespans, step by step in the
// comments. A step costs 1 ns unless a case says otherwise.
#include <gtest/gtest.h>

#include <vector>

#include "core/scenes.h"
#include "tools/schedule_model.h"

namespace orv::model {
namespace {

KernelShape RowKernel(int lanes) {
  KernelShape k;
  k.name = "row";
  k.lanes = lanes;
  return k;
}

KernelShape StreamKernel(int lanes) {
  KernelShape k = RowKernel(lanes);
  k.name = "stream";
  k.rowsInFlight = true;
  k.claimAhead = true;
  return k;
}

Costs StepsOnly() {
  Costs c;
  c.stepNs = 1;
  return c;
}

// scenes x rows x columns, the counts listed scene after scene, row-major.
Workload Fixture(int scenes, int rows, int columns, std::vector<uint32_t> counts) {
  return Workload{scenes, rows, columns, std::move(counts)};
}

TEST(ScheduleModelOccupancy, StepsAPixelHoldsItsLane) {
  KernelShape late = RowKernel(1);
  late.lateRefill = true;
  KernelShape turns = RowKernel(1);
  turns.turn = 2;
  struct Case {
    const KernelShape& kernel;
    uint32_t count;
    int64_t steps;
  } cases[] = {
      {RowKernel(1), 5, 5},                  // one step per iteration
      {late, 5, 6},                          // escaped: refilled a step after its test
      {late, IterationLimit, IterationLimit},  // at the limit: no test to wait for
      {turns, 3, 4},                         // two iterations a turn: the turn that found it
      {turns, 4, 4},
      {turns, 1, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Occupancy(c.kernel, c.count), c.steps) << c.count;
}

TEST(ScheduleModelPiece, PixelsGoToTheLaneFreeFirst) {
  KernelShape tail = RowKernel(3);
  tail.scalarTail = true;
  KernelShape slowTail = tail;
  slowTail.tailStep = 2;
  struct Case {
    const char* what;
    KernelShape kernel;
    std::vector<uint32_t> counts;
    double steps;
  } cases[] = {
      // One lane: the counts one after another.
      {"one lane", RowKernel(1), {3, 5}, 8},
      // Lane 0 takes 5 (0-5); lane 1 takes 1, 1, 1 (0-1, 1-2, 2-3).
      {"refilled at once", RowKernel(2), {5, 1, 1, 1}, 5},
      // Lane 0: 1 (0-1) then 4 (1-5); lane 1: 4 (0-4).
      {"the free lane takes the next", RowKernel(2), {1, 4, 4}, 5},
      // Lanes 0, 1, 2: 1, 1, 6 (to 1, 1, 6); then 6 to lane 0 (1-7), 6 to
      // lane 1 (1-7). Lane 2, done at 6, finds no column and ends the loop;
      // lanes 0 and 1 then finish one after the other: 1 + 1 more steps.
      {"scalar tail", tail, {1, 1, 6, 6, 6}, 8},
      // The same tail at two steps an iteration: 6 + 2 + 2.
      {"slower tail", slowTail, {1, 1, 6, 6, 6}, 10},
      // Without the tail the lanes run together to 7.
      {"no tail", RowKernel(3), {1, 1, 6, 6, 6}, 7},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(PieceSteps(c.kernel, c.counts.data(), static_cast<int>(c.counts.size())), c.steps) << c.what;
  }
}

// Two scenes of three rows of one pixel, on two workers of one lane:
//   scene 1 (first): 4, 1, 2;  scene 0: 2, 2, 2;  work 13.
// Today, scene 1: w0 row 0 (0-4), w1 row 1 (0-1) then row 2 (1-3); the
// scene ends at 4. Scene 0 from 4: w0 row 0 and w1 row 1 (4-6), then w0,
// first at 6, row 2 (6-8): 8.
// Run, claimed in order: w0 4 (0-4); w1 1 (0-1), 2 (1-3), scene 0's 2
// (3-5); w0 2 (4-6); w1 2 (5-7): 7, the second worker idle at no scene end.
TEST(ScheduleModelPolicies, TodayWaitsAtEachSceneEndAndOneJobDoesNot) {
  const Workload w = Fixture(2, 3, 1, {2, 2, 2, 4, 1, 2});
  const KernelShape k = RowKernel(1);
  const Outcome today = Simulate(w, k, StepsOnly(), {Policy::Today, 1, 1}, 2);
  const Outcome run = Simulate(w, k, StepsOnly(), {Policy::Run, 1, 1}, 2);
  EXPECT_DOUBLE_EQ(today.workNs, 13);
  EXPECT_DOUBLE_EQ(today.makespanNs, 8);
  EXPECT_DOUBLE_EQ(run.makespanNs, 7);
  EXPECT_DOUBLE_EQ(today.Efficiency(2), 13.0 / 16);
  EXPECT_DOUBLE_EQ(run.Efficiency(2), 13.0 / 14);

  // A job's start costs 10: today's two jobs 10 + 4 + 10 + 4, the run's one
  // 10 + 7. Each worker's start of a scene costs 100 more: today both
  // workers start both scenes (4 + 100 each time); in the run w0 starts
  // scene 1 (0-104) and scene 0 (row 1: 104-206); w1 scene 1 (0-101, then
  // 101-103) and scene 0 (row 0: 103-205, row 2: 205-207).
  Costs c = StepsOnly();
  c.waitNs = 10;
  EXPECT_DOUBLE_EQ(Simulate(w, k, c, {Policy::Today, 1, 1}, 2).makespanNs, 28);
  EXPECT_DOUBLE_EQ(Simulate(w, k, c, {Policy::Run, 1, 1}, 2).makespanNs, 17);
  c.switchNs = 100;
  EXPECT_DOUBLE_EQ(Simulate(w, k, c, {Policy::Today, 1, 1}, 2).makespanNs, 10 + 104 + 10 + 104);
  EXPECT_DOUBLE_EQ(Simulate(w, k, c, {Policy::Run, 1, 1}, 2).makespanNs, 10 + 207);
}

// Passes repeat the scenes: two passes of the fixture above on one worker
// are twice its work, today and in the run alike.
TEST(ScheduleModelPolicies, PassesRepeatTheScenes) {
  const Workload w = Fixture(2, 3, 1, {2, 2, 2, 4, 1, 2});
  for (Policy p : {Policy::Today, Policy::Run}) {
    const Outcome o = Simulate(w, RowKernel(1), StepsOnly(), {p, 1, 2}, 1);
    EXPECT_DOUBLE_EQ(o.makespanNs, 26);
    EXPECT_DOUBLE_EQ(o.workNs, 26);
  }
}

// One row of two pixels of 5 on two workers: whole, one worker takes it
// (5 + 5, a claim 1 and two pixels of 0.5: 12) and the other idles; cut in
// two segments, each takes one (5 + 1 + 0.5 = 6.5). The work stays that of
// the whole row.
TEST(ScheduleModelPolicies, SegmentsShareARowOut) {
  const Workload w = Fixture(1, 1, 2, {5, 5});
  Costs c = StepsOnly();
  c.claimNs = 1;
  c.pixelNs = 0.5;
  const Outcome whole = Simulate(w, RowKernel(1), c, {Policy::Run, 1, 1}, 2);
  const Outcome halves = Simulate(w, RowKernel(1), c, {Policy::Run, 2, 1}, 2);
  EXPECT_DOUBLE_EQ(whole.makespanNs, 12);
  EXPECT_DOUBLE_EQ(halves.makespanNs, 6.5);
  EXPECT_DOUBLE_EQ(halves.workNs, 12);
  EXPECT_DOUBLE_EQ(halves.Efficiency(2), 12.0 / 13);
}

// Rows in flight, two lanes, two scenes of two rows of two pixels:
//   scene 1 (first): row 0 3, 1; row 1 1, 2;  scene 0: row 0 2, 1; row 1 1, 1.
// The work: 12 lane steps over 2 lanes, 6.
// One worker: row 0 to lanes A (0-3) and B (0-1); row 1 (claimed ahead when
// row 0 began) begins at 1, to B (1-2, 2-4); scene 0's row 0, claimed when
// row 1 began, is another scene: the lanes drain to 4 (A idle from 3), and
// scene 0 starts there with empty lanes: 2, 1 (A 4-6, B 4-5), then 1, 1
// (B 5-6, A 6-7): 7. Lanes that ran on into scene 0 would end at 6.
// Two workers: w0 claims scene 1's row 0 and w1 its row 1 at 0; beginning
// them, w0 claims ahead scene 0's row 0 and w1 its row 1. w1 drains at 2,
// runs 1, 1 (2-3); w0 drains at 3 and runs 2, 1 (3-5): 5.
TEST(ScheduleModelPolicies, RowsInFlightClaimOneAheadAndDrainAtASceneSwitch) {
  const Workload w = Fixture(2, 2, 2, {2, 1, 1, 1, 3, 1, 1, 2});
  const KernelShape k = StreamKernel(2);
  const Outcome one = Simulate(w, k, StepsOnly(), {Policy::Run, 1, 1}, 1);
  EXPECT_DOUBLE_EQ(one.workNs, 6);
  EXPECT_DOUBLE_EQ(one.makespanNs, 7);
  const Outcome two = Simulate(w, k, StepsOnly(), {Policy::Run, 1, 1}, 2);
  EXPECT_DOUBLE_EQ(two.makespanNs, 5);
  EXPECT_DOUBLE_EQ(two.Efficiency(2), 0.6);

  // Run on into scene 0 from 3 (A free): 2 to A (3-5), 1 to B (4-5); then
  // 1, 1 (5-6): 6, no lane idle. The same whether claimed ahead or not.
  KernelShape runOn = k;
  runOn.drainsAtSceneSwitch = false;
  EXPECT_DOUBLE_EQ(Simulate(w, runOn, StepsOnly(), {Policy::Run, 1, 1}, 1).makespanNs, 6);
  runOn.claimAhead = false;
  EXPECT_DOUBLE_EQ(Simulate(w, runOn, StepsOnly(), {Policy::Run, 1, 1}, 1).makespanNs, 6);
}

// One lane, four rows of one pixel, 1, 4, 1, 1, on two workers. Claiming
// ahead, w0 holds rows 0 and 2 and w1 rows 1 and 3 from the start: w0
// 0-1, 1-2; w1 0-4, then row 3 4-5: 5. Claiming when a lane is free, w0
// takes rows 2 and 3 (1-2, 2-3) while w1 is on row 1: 4.
TEST(ScheduleModelPolicies, ClaimingAheadHoldsARowABusyWorkerCannotStart) {
  const Workload w = Fixture(1, 4, 1, {1, 4, 1, 1});
  KernelShape whenFree = StreamKernel(1);
  whenFree.claimAhead = false;
  EXPECT_DOUBLE_EQ(Simulate(w, StreamKernel(1), StepsOnly(), {Policy::Run, 1, 1}, 2).makespanNs, 5);
  EXPECT_DOUBLE_EQ(Simulate(w, whenFree, StepsOnly(), {Policy::Run, 1, 1}, 2).makespanNs, 4);
}

// One row of 4, 1, 1, 1 on four lanes, two to a vector, packed as they
// drain: a step of both vectors (0-1), then the one lane left in one
// vector for 3 steps at half the time: 1 + 1.5. Unpacked, or where fewer
// than two vectors are no faster, 4.
TEST(ScheduleModelPolicies, DrainingLanesPackedIntoFewerVectors) {
  const Workload w = Fixture(1, 1, 4, {4, 1, 1, 1});
  KernelShape packed = StreamKernel(4);
  packed.lanesPerVector = 2;
  KernelShape latencyBound = packed;
  latencyBound.latencyVectors = 2;
  EXPECT_DOUBLE_EQ(Simulate(w, packed, StepsOnly(), {Policy::Run, 1, 1}, 1).makespanNs, 2.5);
  EXPECT_DOUBLE_EQ(Simulate(w, latencyBound, StepsOnly(), {Policy::Run, 1, 1}, 1).makespanNs, 4);
  EXPECT_DOUBLE_EQ(Simulate(w, StreamKernel(4), StepsOnly(), {Policy::Run, 1, 1}, 1).makespanNs, 4);
}

// Today gives rows by index: with more workers than rows the extra ones
// idle. Three rows 1, 1, 6 on three workers: 6; on four: still 6.
TEST(ScheduleModelPolicies, TodaysRowsByIndex) {
  const Workload w = Fixture(1, 3, 1, {1, 1, 6});
  EXPECT_DOUBLE_EQ(Simulate(w, RowKernel(1), StepsOnly(), {Policy::Today, 1, 1}, 3).makespanNs, 6);
  EXPECT_DOUBLE_EQ(Simulate(w, RowKernel(1), StepsOnly(), {Policy::Today, 1, 1}, 4).makespanNs, 6);
  // Rows 6, 1, 1 on two workers: w0 row 0 (0-6), w1 rows 1 and 2 (0-2).
  const Workload first = Fixture(1, 3, 1, {6, 1, 1});
  EXPECT_DOUBLE_EQ(Simulate(first, RowKernel(1), StepsOnly(), {Policy::Today, 1, 1}, 2).makespanNs, 6);
}

}  // namespace
}  // namespace orv::model
