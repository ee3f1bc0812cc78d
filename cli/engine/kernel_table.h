// The kernels built into the command-line program: for each KernelId, the
// worker bodies that render a job of scenes with it, made from the one list of
// kernels (kernels/kernel_bindings.h), so a kernel added there is here too.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "core/row_worker.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

// What a row worker did: the row's sum of counts and the worker that rendered it.
struct RowRecord {
  uint32_t sum;
  int32_t worker;
};

// One count made wrong on purpose, to see that a run catches it: the count
// of column `column` of row `row` moves by one (down from 2400, up
// otherwise) in the given pass (from 0) and scene.
struct RowFault {
  int pass;
  int scene;
  int row;
  int column;
};

// One scene of a job, in the job's claim order: which pass and scene it is,
// the fault to plant in it (observed bodies), and what the workers leave
// there. Set while no worker runs; during the job the workers only add to
// sum and rowsDone and write the records of the rows they render.
struct JobScene {
  int pass = 0;
  int scene = 0;
  // Observed bodies only: the imaginary part of the row to corrupt (NaN:
  // none) and its column.
  double faultCy = 0;
  int faultColumn = 0;
  // Observed bodies only, where not null: 600 records, one per row.
  RowRecord* rows = nullptr;
  std::atomic<uint32_t> sum{0};       // of every count of the scene
  std::atomic<int32_t> rowsDone{0};   // 600 once the scene is whole
};

// When one worker entered and left its job, in nanoseconds of the steady
// clock (two reads a job, none a piece), and the iterations it counted in it:
// its rows' counts, added up once a scene.
struct alignas(64) WorkerSpan {
  int64_t start = 0;
  int64_t end = 0;
  uint64_t iterations = 0;
};

// What every worker of a job is handed. A job is scenes one after another,
// cut in pieces of one row: piece k is row k % 600 of scenes[k / 600]. Worker
// i renders piece i first, then pieces claimed in order from `next`; it goes
// on to the next scene as soon as the pieces of its scene run out, while
// others finish that scene's last ones, so no worker waits for another
// until the job ends. Each scene's rows go to its own frame.
struct JobWork {
  JobScene* scenes;
  int32_t sceneCount;
  std::atomic<int64_t>* next;  // the next piece to claim: set to the worker count before the job
  // frames[s]: where scene s's colours go; a row of a scene is written by
  // whichever worker renders it, the same colours by every pass.
  const FrameTargetView* frames;
  // Read by each worker as it goes to another scene: once stop is true or
  // the steady clock (in nanoseconds) has reached the deadline, the worker
  // raises `closed`, and from then on no worker starts a scene.
  const std::atomic<bool>* stop;
  int64_t deadline;
  std::atomic<bool>* closed;
  WorkerSpan* spans;  // one per worker
};

using JobBody = void (*)(const JobWork& work, int32_t worker);

struct KernelBodies {
  KernelId id;
  JobBody plain;     // the pieces alone: the timed runs
  JobBody observed;  // the pieces with every row recorded and the fault, if any, planted
};

// The bodies of the kernel, or nullptr when it is not built into this program.
const KernelBodies* BodiesOf(KernelId kernel);

// Every kernel built in, widest first: the names a command line may give.
std::span<const KernelBodies> BuiltInKernels();

}  // namespace orv::cli
