// The effective clock of one processor, measured: a chain of integer adds,
// each depending on the one before, runs at one add a cycle on every
// processor orvmark runs on, so adds over nanoseconds is the clock in GHz.
// The chain runs on the calling thread, bound to the processor for a few
// milliseconds: a short run-in that lets the clock rise, then slices timed
// one by one, of which the fastest counts (a slice the thread lost to
// another is slower, never faster).
#pragma once

#include <optional>

namespace orv::cli {

// MHz of `processor` (-1: wherever the thread runs), to 0.1 MHz; none where
// no slice could be timed.
std::optional<double> MeasureClockMhz(int processor);

}  // namespace orv::cli
