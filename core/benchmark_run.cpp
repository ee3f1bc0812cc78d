#include "core/benchmark_run.h"

#include <cmath>

#include "core/row_worker.h"
#include "platform/clock.h"

namespace orv {

uint32_t GrandTotal = 0;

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

uint32_t TimedSchedule(ThreadBody worker) {
  const uint32_t startTick = TickMilliseconds();
  for (int pass = PassCount; pass != 0; --pass) {
    for (SceneIndex = SceneCount - 1; SceneIndex >= 0; --SceneIndex) RunScene(worker);
    const uint32_t passTotal = PassTotal.load(std::memory_order_relaxed);
    PassTotal.store(0, std::memory_order_relaxed);
    GrandTotal += passTotal >> UnitShift;
  }
  const uint32_t endTick = TickMilliseconds();
  return ElapsedUnits(startTick, endTick);
}

}  // namespace orv
