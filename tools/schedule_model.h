// The schedule model of orvmark-model: how long T workers of one speed take
// over a run's pieces under a claim policy, replayed event by event from the
// exact escape counts, through each kernel's lanes.
//
// A worker's lanes follow the refilled-lanes rule: a lane takes the next
// pixel as soon as its pixel is done, so with L lanes a worker spends one
// step (every lane one iteration) per step of its busiest lanes. A pixel of
// count n holds its lane for Occupancy(n) steps. Times are in nanoseconds:
// a step costs Costs::stepNs, a piece a fixed cost (its claim, and each of
// its pixels' colour written and count summed), a worker's start of a scene
// Costs::switchNs (its constants prepared), and every job's start
// Costs::waitNs (the workers woken; the caller waits for the last).
//
// Two kinds of worker:
//  - a kernel that takes one row at a time (Binding::Row) replays each piece
//    alone, from empty lanes to the last pixel done (PieceSteps), and claims
//    its next piece when it has finished one;
//  - a kernel that runs the row loop itself (rowsInFlight) keeps one stream
//    of lanes across the pieces of a scene: it claims the piece after the
//    one it begins to hand out (claimAhead, as the kernels do), or else
//    when a lane is free and no column is left; when the piece claimed is
//    of another scene (and drainsAtSceneSwitch), or none is left, it drains
//    its lanes (no refill; lanesPerVector packs them into fewer vectors)
//    before it starts that scene with empty lanes.
//
// The policies (Schedule):
//  - Today: a job per scene, scenes 7 down to 0 per pass; worker w starts
//    with row w (a worker past the last row does nothing), rows from the
//    number of workers on are claimed in order; the next scene's job starts
//    when the last worker of the scene is done.
//  - Run: one job for the whole run; piece k is segment k mod S of row
//    (k / S) mod rows of the (k / (S * rows))-th scene in claim order (pass 0
//    scene 7, ..., pass 0 scene 0, pass 1 scene 7, ...), every piece claimed
//    in order from one counter, each row cut into S equal column segments.
// Claims go in time order; at equal times, in the order the workers got
// there (a worker's first claim of a job, in worker order, before any
// worker's second).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::model {

// Escape counts: scenes x rows x columns, scene after scene, row-major.
struct Workload {
  int scenes = 0;
  int rows = 0;
  int columns = 0;
  std::vector<uint32_t> counts;
  const uint32_t* Row(int scene, int row) const {
    return counts.data() + (static_cast<size_t>(scene) * rows + row) * columns;
  }
};

// How a kernel feeds pixels to its lanes.
struct KernelShape {
  const char* name = "";
  int lanes = 1;
  bool rowsInFlight = false;  // lanes run on from a row into the next of its scene
  bool claimAhead = false;    // rows in flight: the next row claimed as the one before begins
  bool drainsAtSceneSwitch = true;  // rows in flight: lanes drained before a row of another scene
  bool lateRefill = false;    // an escaped lane is refilled a step after its test: n + 1 steps
  int turn = 1;               // iterations per loop turn: a pixel holds its lane a multiple of them
  bool scalarTail = false;    // once a row's columns are handed out, its lanes still running finish one at a time
  int lanesPerVector = 0;     // > 0: a draining worker packs its lanes into as few vectors as hold them
  int latencyVectors = 1;     // packed into fewer vectors than this, a step takes no less time
  double tailStep = 1.0;      // the steps of one iteration of a lane finishing alone (scalarTail)
};

struct Costs {
  double stepNs = 1.0;    // one step of every lane
  double claimNs = 0.0;   // a piece's claim
  double pixelNs = 0.0;   // a pixel's colour and sum
  double switchNs = 0.0;  // a worker's start of a scene
  double waitNs = 0.0;    // a job's start
};

enum class Policy { Today, Run };

struct Schedule {
  Policy policy = Policy::Run;
  int segments = 1;  // Run: column segments per row (a divisor of the columns)
  int passes = 1;
};

struct Outcome {
  double makespanNs = 0;  // until the last worker ends
  double workNs = 0;      // the pieces' costs: whole rows, lanes full (see Work)
  double Efficiency(int threads) const { return workNs / (threads * makespanNs); }
};

// The steps a pixel of count n holds its lane.
int64_t Occupancy(const KernelShape& kernel, uint32_t count);

// The steps of n pixels replayed alone: from empty lanes until every pixel
// is done (a row-at-a-time kernel's cost of a piece in steps).
double PieceSteps(const KernelShape& kernel, const uint32_t* counts, int n);

// What the run's pieces cost, as whole rows, without waiting: a row-at-a-time
// kernel's rows each replayed alone, a rows-in-flight kernel's lanes always
// full (its occupancy over its lanes); plus each row's fixed cost.
double Work(const Workload& workload, const KernelShape& kernel, const Costs& costs, int passes);

// The run replayed for `threads` workers.
Outcome Simulate(const Workload& workload, const KernelShape& kernel, const Costs& costs, const Schedule& schedule,
                 int threads);

}  // namespace orv::model
