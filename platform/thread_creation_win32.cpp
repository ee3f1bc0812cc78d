/*
 * Forwards thread creation to CreateThread.
 */
#include "platform/thread_creation_win32.h"

namespace orv {

HANDLE CreateWorkerThread(LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                          LPDWORD threadId) {
  // Null on failure; otherwise the caller must close the handle.
  return CreateThread(nullptr, 0, start, parameter, flags, threadId);
}

}  // namespace orv
