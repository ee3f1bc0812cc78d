#include "core/benchmark_run.h"

#include <cmath>

#include "core/row_worker.h"
#include "platform/clock.h"

namespace orv {

uint32_t ElapsedUnits(uint32_t startTick, uint32_t endTick) {
  return static_cast<uint32_t>(endTick - startTick) >> UnitShift;
}

int32_t ComputeScore(uint32_t grandTotal, uint32_t elapsedUnits) {
  // Zero units would make the quotient infinite and its conversion
  // meaningless; such a run took less than one unit, so it counts as one.
  const int32_t units = elapsedUnits == 0 ? 1 : static_cast<int32_t>(elapsedUnits);
  const int32_t total = static_cast<int32_t>(grandTotal);
  // nearbyint rounds in the current mode, ties to even, which nothing here
  // changes; |total / units| <= 2^31 fits the conversion.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(total) / static_cast<double>(units)));
}

ScheduleResult TimedSchedule(ThreadBody worker) {
  uint32_t grandTotal = 0;
  const uint32_t startTick = TickMilliseconds();
  for (int pass = PassCount; pass != 0; --pass) {
    for (ProgramRun.SceneIndex = SceneCount - 1; ProgramRun.SceneIndex >= 0; --ProgramRun.SceneIndex) {
      RunScene(worker);
    }
    // No worker exists here: the pass's total is read and cleared plainly.
    const uint32_t passTotal = ProgramRun.PassTotal.load(std::memory_order_relaxed);
    ProgramRun.PassTotal.store(0, std::memory_order_relaxed);
    grandTotal += passTotal >> UnitShift;
  }
  const uint32_t endTick = TickMilliseconds();
  return ScheduleResult{grandTotal, ElapsedUnits(startTick, endTick)};
}

}  // namespace orv
