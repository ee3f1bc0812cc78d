// The kernels built into the command-line program: for each KernelId, the
// worker bodies that render one scene with it, made from the one list of
// kernels (kernels/kernel_bindings.h), so a kernel added there is here too.
#pragma once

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

// What every worker of a scene is handed.
struct SceneWork {
  RunState* state;
  // Observed bodies only: one record per row of the scene, each written by
  // the worker that renders the row.
  RowRecord* rows;
  // Observed bodies only: the imaginary part of the row to corrupt (NaN: none) and its column.
  double faultCy;
  int faultColumn;
};

using SceneBody = void (*)(const SceneWork& work, int32_t worker);

struct KernelBodies {
  KernelId id;
  SceneBody plain;     // RenderRows alone: the timed runs
  SceneBody observed;  // RenderRows with every row recorded and the fault, if any, planted
};

// The bodies of the kernel, or nullptr when it is not built into this program.
const KernelBodies* BodiesOf(KernelId kernel);

// Every kernel built in, widest first: the names a command line may give.
std::span<const KernelBodies> BuiltInKernels();

}  // namespace orv::cli
