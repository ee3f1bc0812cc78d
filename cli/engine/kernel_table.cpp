#include "cli/engine/kernel_table.h"

#include <cmath>

#include "cli/engine/job_worker.h"
#include "kernels/kernel_bindings.h"

namespace orv::cli {
namespace {

// The row to corrupt in the scene a worker is rendering, handed from the
// worker's body to its binding's Prepare on the same thread.
struct RowToCorrupt {
  double cy;
  int column;
};
thread_local RowToCorrupt WorkerFault = {NAN, 0};

// A kernel's binding that, after the kernel, moves one count of the planted
// row by one. Other rows cost one comparison.
template <RowKernelBinding Kernel>
struct FaultableBinding {
  struct Constants {
    typename Kernel::Constants kernel;
    double faultCy;
    int faultColumn;
  };
  static void Prepare(Constants& constants, double x0, double pixelStep) {
    Kernel::Prepare(constants.kernel, x0, pixelStep);
    constants.faultCy = WorkerFault.cy;
    constants.faultColumn = WorkerFault.column;
  }
  static void Row(const Constants& constants, double cy, uint32_t* rowBuffer) {
    Kernel::Row(constants.kernel, cy, rowBuffer);
    if (cy == constants.faultCy) {
      uint32_t& count = rowBuffer[constants.faultColumn];
      count = count == IterationLimit ? count - 1 : count + 1;
    }
  }
};

// Plants each scene's fault, if any, and records each row's sum and worker
// where the scene has records.
struct ObserveScenes {
  int32_t worker;
  void Start(const JobScene& scene) const { WorkerFault = {scene.faultCy, scene.faultColumn}; }
  void Row(JobScene& scene, int32_t row, uint32_t sum) const {
    if (scene.rows != nullptr) scene.rows[row] = {sum, worker};
  }
};

template <RowKernelBinding Kernel>
void PlainBody(const JobWork& work, int32_t worker) {
  RenderPieces<Kernel>(work, worker);
}

template <RowKernelBinding Kernel>
void ObservedBody(const JobWork& work, int32_t worker) {
  RenderPieces<FaultableBinding<Kernel>>(work, worker, ObserveScenes{worker});
}

// Widest first (kernels/kernel_bindings.h). The wide kernels' code is compiled for their own
// instruction sets; a run takes their bodies only where the processor has the set (ChooseKernel,
// cli/command/).
constexpr auto Table = EveryKernelBinding([]<class Kernel>(std::type_identity<Kernel>, KernelId id) {
  return KernelBodies{id, &PlainBody<Kernel>, &ObservedBody<Kernel>};
});

}  // namespace

std::span<const KernelBodies> BuiltInKernels() { return Table; }

const KernelBodies* BodiesOf(KernelId kernel) {
  for (const KernelBodies& bodies : Table) {
    if (bodies.id == kernel) return &bodies;
  }
  return nullptr;
}

}  // namespace orv::cli
