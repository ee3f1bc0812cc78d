#include "cli/host/measured_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "cli/host/thread_binding.h"

namespace orv::cli {
namespace {

// Each step is this many dependent adds, so that the loop's own counter,
// compare and branch run beside the chain and never lengthen it.
constexpr int AddsPerStep = 8;
// About 0.5 ms a slice at 3 GHz; the run-in about 2 ms, the slices about 4 ms.
constexpr uint64_t StepsPerSlice = 200000;
constexpr int RunInSlices = 4;
constexpr int TimedSlices = 8;

// x += 1, AddsPerStep times a step; the empty asm takes x in a register and
// hands it back as if changed, so the compiler can neither fold the adds nor
// drop them, and emits nothing of its own between them.
__attribute__((noinline)) uint64_t AddChain(uint64_t steps, uint64_t x) {
  for (uint64_t i = 0; i < steps; ++i) {
    x += 1; asm volatile("" : "+r"(x));
    x += 1; asm volatile("" : "+r"(x));
    x += 1; asm volatile("" : "+r"(x));
    x += 1; asm volatile("" : "+r"(x));
    x += 1; asm volatile("" : "+r"(x));
    x += 1; asm volatile("" : "+r"(x));
    x += 1; asm volatile("" : "+r"(x));
    x += 1; asm volatile("" : "+r"(x));
  }
  return x;
}
static_assert(AddsPerStep == 8, "AddChain writes out eight adds a step");

// The fastest slice's adds per nanosecond, times 1000; 0 where none was timed.
double FastestSliceMhz() {
  using Clock = std::chrono::steady_clock;
  uint64_t x = 0;
  for (int i = 0; i < RunInSlices; ++i) x = AddChain(StepsPerSlice, x);
  double best = 0;
  for (int i = 0; i < TimedSlices; ++i) {
    const Clock::time_point start = Clock::now();
    x = AddChain(StepsPerSlice, x);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    if (ns > 0) best = std::max(best, static_cast<double>(StepsPerSlice * AddsPerStep) / ns * 1000.0);
  }
  // Every add was done: the sum says so, and keeps the chain's result alive.
  const uint64_t expected = static_cast<uint64_t>(RunInSlices + TimedSlices) * StepsPerSlice * AddsPerStep;
  return x == expected ? best : 0;
}

}  // namespace

std::optional<double> MeasureClockMhz(int processor) {
  // The calling thread itself is bound for the measurement and given its own
  // affinity back after it: no thread is started for it. Unbound where the
  // binding fails: the clock of some processor still.
  double mhz = 0;
  {
    const TemporaryBinding binding(processor);
    mhz = FastestSliceMhz();
  }
  if (mhz <= 0) return std::nullopt;
  return std::round(mhz * 10) / 10;
}

}  // namespace orv::cli
