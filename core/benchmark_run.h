// The benchmark run shared by both programs: the timed schedule of passes,
// scenes and workers, and the score (orvmark-sse2's processor test, HasSse2,
// is in core/processor_words.h). The programs' entries in apps/ call these
// steps in one straight line; each binds its own kernel by instantiating
// RowWorker with it, so nothing chooses a kernel at run time.
#pragma once

#include <cstdint>

#include "core/scene_run.h"

namespace orv {

inline constexpr int PassCount = 10;
inline constexpr int UnitShift = 3;  // pass totals and milliseconds both enter in eighths

// The elapsed time from start to end tick in units of 8 ms: the difference
// taken modulo 2^32, the remainder of the division by 8 dropped.
uint32_t ElapsedUnits(uint32_t startTick, uint32_t endTick);

// Iterations per millisecond: GrandTotal over the elapsed units, both read as
// signed, rounded to the nearest integer with halfway cases to even. A run
// shorter than one unit is counted as one unit.
int32_t ComputeScore(uint32_t grandTotal, uint32_t elapsedUnits);

// What the timed schedule measured.
struct ScheduleResult {
  // Sum over the passes of each pass's total shifted right by 3.
  uint32_t GrandTotal;
  // From the start tick to the end tick, in units of 8 ms.
  uint32_t ElapsedUnits;
};

// The timed schedule on ProgramRun: takes the start tick, renders PassCount passes
// of the scenes 7 down to 0, each with WorkerCount fresh workers running the
// given body, adds each pass's total shifted by 3 to the grand total, takes
// the end tick. ProgramRun.FrameTarget must be set and its PassTotal zero.
ScheduleResult TimedSchedule(ThreadBody worker);

}  // namespace orv
