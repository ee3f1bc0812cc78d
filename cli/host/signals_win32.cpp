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

#include <atomic>
#include <cwchar>
#include <mutex>
#include <string>

#include "cli/host/console_events.h"
#include "cli/host/exit_codes.h"
#include "cli/host/signals.h"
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

// Set by the handler's thread, read by the run's.
std::atomic<int> Requested{0};
std::atomic<bool> Stop{false};
std::atomic<bool> Catching{false};

// Held by StopSignalsHeld (and so by every change of the pending files'
// names): the handler takes it before it removes them and ends the
// process. Recursive: a holder may hold again (a file discarded while
// held).
std::recursive_mutex& Held() {
  static std::recursive_mutex* const held = new std::recursive_mutex;  // never destroyed
  return *held;
}

// The pending files: a slot's path is read by the handler only while the
// slot is live, and written only while it is not. Wide, as DeleteFileW takes them.
constexpr int Slots = 16;
constexpr size_t LongestPath = 32768;  // a \\?\ path's limit, in UTF-16 units
wchar_t PendingPaths[Slots][LongestPath];
std::atomic<bool> Live[Slots];
std::mutex SlotsTaken;

void RemovePendingFiles() {
  for (int i = 0; i < Slots; ++i) {
    if (Live[i].load()) DeleteFileW(PendingPaths[i]);
  }
}

// Ends the process with the signal's exit code, removing the pending files
// first; no file is changing its name meanwhile.
[[noreturn]] void EndBy(int signal) {
  Held().lock();
  RemovePendingFiles();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ExitCodeForSignal(signal)));
  ExitProcess(static_cast<UINT>(ExitCodeForSignal(signal)));  // not reached
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal = SignalForConsoleEvent(event);
  if (signal == 0) return FALSE;  // not one of ours: the next handler's
  int none = 0;
  if (!(Catching.load() && Requested.compare_exchange_strong(none, signal))) EndBy(signal);
  Stop.store(true);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Windows ends the process when this returns: the run ends its scene and
  // writes its summary and files first, and main returns its exit code
  // while this waits; a run that has not ended by then ends here.
  Sleep(StopGrace);
  EndBy(signal);
}

void Install() {
  static std::once_flag installed;
  std::call_once(installed, [] { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); });
}

}  // namespace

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

void CatchStopSignals() {
  Install();
  Requested.store(0);
  Stop.store(false);
  Catching.store(true);
}

void ReleaseStopSignals() { Catching.store(false); }

int StopSignal() { return Requested.load(); }

const std::atomic<bool>& StopFlag() { return Stop; }

std::string SignalName(int signal) {
  switch (signal) {
    case SignalHangUp: return "SIGHUP";
    case SignalInterrupt: return "SIGINT";
    case SignalTerminate: return "SIGTERM";
    case SignalBreak: return "SIGBREAK";
    default: return "signal " + std::to_string(signal);
  }
}

int TrackPendingFile(const char* path) {
  Install();
  const std::wstring wide = WideText(path);
  if (wide.empty() || wide.size() >= LongestPath) return -1;
  std::lock_guard<std::mutex> lock(SlotsTaken);
  for (int i = 0; i < Slots; ++i) {
    if (Live[i].load()) continue;
    std::wmemcpy(PendingPaths[i], wide.c_str(), wide.size() + 1);
    Live[i].store(true);
    return i;
  }
  return -1;
}

void UntrackPendingFile(int slot) {
  if (slot < 0 || slot >= Slots) return;
  std::lock_guard<std::mutex> lock(SlotsTaken);
  Live[slot].store(false);
}

// Nothing to keep: the handler waits for the lock.
StopSignalsHeld::StopSignalsHeld() : previous_{} { Held().lock(); }

StopSignalsHeld::~StopSignalsHeld() { Held().unlock(); }

}  // namespace orv::cli
