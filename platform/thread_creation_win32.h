// The one call of the Win32 threads that creates a thread. It has a file of
// its own, thread_creation_win32.cpp, so that a test can link a creation that
// fails in its place.
#pragma once

#include <windows.h>

namespace orv {

// CreateThread with no security attributes and the default stack size.
HANDLE CreateWorkerThread(LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                          LPDWORD threadId);

}  // namespace orv
