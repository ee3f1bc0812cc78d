// Ending a long run early: SIGINT (Ctrl-C) and SIGTERM ask the run to stop.
// The handler only records which signal came; the run reads that between
// scenes, ends there with its summary and exits with 128 plus the signal's
// number, as a shell reports a process ended by it (130, 143). A second
// signal of either kind is not caught: it ends the process at once.
#pragma once

#include <atomic>

namespace orv::cli {

// Installs the handlers for SIGINT and SIGTERM and clears any earlier request.
void CatchStopSignals();

// Puts back the handlers that were in place before CatchStopSignals.
void ReleaseStopSignals();

// The signal that asked the run to stop, or 0 while none has.
int StopSignal();

// Whether a stop has been asked for, as a flag a run can be handed to read
// between scenes; safe to read from any thread.
const std::atomic<bool>& StopFlag();

}  // namespace orv::cli
