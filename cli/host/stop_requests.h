// What the stop signals' handlers of every OS share (signals.cpp): the
// run's stop request and the pending files a signal removes. Each OS's
// signals file installs its handlers and calls these from them; every one
// touches only lock-free atomics and the slots' paths, as a Linux signal
// handler may.
#pragma once

namespace orv::cli {

// Installs this OS's handlers, once (signals_posix.cpp, signals_win32.cpp).
void InstallStopHandlers();

// Whether signal asks the running run to stop (the first of a run): true,
// the request recorded and the flag set; false outside a run and for a
// run's second signal, which must end the process.
bool AskRunToStop(int signal);

// Calls remove with the path of every pending file tracked now.
void ForEachPendingFile(void (*remove)(const char* path));

}  // namespace orv::cli
