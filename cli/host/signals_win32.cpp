// The stop signals on Windows: the console's control events, taken by one
// handler (SetConsoleCtrlHandler), in the place of Linux's signals, with
// their names and exit codes:
//
//   Ctrl-C                       SIGINT   (2)  -> exit code 130
//   Ctrl-Break                   SIGBREAK (21) -> exit code 149
//   the console window closed    SIGHUP   (1)  -> exit code 129
//   logoff, shutdown             SIGTERM  (15) -> exit code 143
//
// Windows runs the handler on a thread of its own. During a long run the
// first event sets the run's stop flag and returns; the run ends at the end
// of its scene with its summary. Any other time, and for the run's second
// event, the pending files are removed and the process ends at once with
// the event's exit code. A closed console (and logoff, shutdown) ends the
// process once the handler returns, and Windows waits for it only a few
// seconds (5 for a closed console): the handler then waits for the run to
// end, its summary and files written, up to StopGrace, and ends the process
// itself when the run has not.
//
// What it cannot do: a process with no console (started detached) gets no
// events; TerminateProcess (Task Manager's "End task", taskkill /F) cannot
// be caught, so the pending files it interrupts stay under their names
// beside their targets.
#include <windows.h>

#include <mutex>
#include <string>

#include "cli/host/console_events.h"
#include "cli/host/exit_codes.h"
#include "cli/host/signals.h"
#include "cli/host/stop_requests.h"
#include "cli/host/windows_text.h"

namespace orv::cli {
namespace {

constexpr int SignalHangUp = 1;
constexpr int SignalInterrupt = 2;
constexpr int SignalTerminate = 15;
constexpr int SignalBreak = 21;  // the C runtime's number for Ctrl-Break

// How long a closed console's handler waits for the run to end: within the
// 5 seconds Windows gives it.
constexpr DWORD StopGrace = 4000;

// Held by StopSignalsHeld (and so by every change of the pending files'
// names): the handler takes it before it removes them and ends the
// process. Recursive: a holder may hold again (a file discarded while
// held).
std::recursive_mutex& Held() {
  static std::recursive_mutex* const held = new std::recursive_mutex;  // never destroyed
  return *held;
}

// Removes a pending file, a read-only one too (its handler thread may
// allocate, as a Linux signal handler may not).
void RemoveOne(const char* path) {
  const std::wstring wide = WideText(path);
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(wide.c_str());
}

// Ends the process with the signal's exit code, removing the pending files
// first; no file is changing its name meanwhile.
[[noreturn]] void EndBy(int signal) {
  Held().lock();
  ForEachPendingFile(RemoveOne);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ExitCodeForSignal(signal)));
  ExitProcess(static_cast<UINT>(ExitCodeForSignal(signal)));  // not reached
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal = SignalForConsoleEvent(event);
  if (signal == 0) return FALSE;  // not one of ours: the next handler's
  if (!AskRunToStop(signal)) EndBy(signal);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Windows ends the process when this returns: the run ends its scene and
  // writes its summary and files first, and main returns its exit code
  // while this waits; a run that has not ended by then ends here.
  Sleep(StopGrace);
  EndBy(signal);
}

}  // namespace

void InstallStopHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); });
}

int SignalForConsoleEvent(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT: return SignalInterrupt;
    case CTRL_BREAK_EVENT: return SignalBreak;
    case CTRL_CLOSE_EVENT: return SignalHangUp;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return SignalTerminate;
    default: return 0;
  }
}

int HandleConsoleEvent(unsigned long event) { return OnConsoleEvent(event); }

std::string SignalName(int signal) {
  switch (signal) {
    case SignalHangUp: return "SIGHUP";
    case SignalInterrupt: return "SIGINT";
    case SignalTerminate: return "SIGTERM";
    case SignalBreak: return "SIGBREAK";
    default: return "signal " + std::to_string(signal);
  }
}

// Nothing to keep: the handler waits for the lock.
StopSignalsHeld::StopSignalsHeld() : previous_{} { Held().lock(); }

StopSignalsHeld::~StopSignalsHeld() { Held().unlock(); }

}  // namespace orv::cli
