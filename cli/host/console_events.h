// Windows alone (signals_win32.cpp): the console's control events as the
// stop signals of cli/host/signals.h.
#pragma once

namespace orv::cli {

// The signal an event (CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT,
// CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT) stands for: SIGINT 2, SIGBREAK
// 21, SIGHUP 1, SIGTERM 15, SIGTERM 15; 0 for any other.
int SignalForConsoleEvent(unsigned long event);

// What the console's handler does with the event, on the calling thread:
// during a run, the first stops it (1 returned for Ctrl-C and Ctrl-Break;
// the others wait for the run to end, then end the process); else the
// pending files are removed and the process ends with the event's exit
// code. 0 for an event that is not one of these.
int HandleConsoleEvent(unsigned long event);

}  // namespace orv::cli
