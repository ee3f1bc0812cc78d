/*
 * Instantiates RowWorker over SixLaneWorkerBinding here, so callers need only a plain function.
 */
#include "kernels/six_lane_worker.h"

#include "core/row_worker.h"
#include "kernels/six_lane_kernel.h"

namespace orv {

void SixLaneRowWorker(int32_t worker) { RowWorker<SixLaneWorkerBinding>(worker); }

}  // namespace orv
