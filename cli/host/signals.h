// Every signal that ends orvmark has one owner here: SIGINT (Ctrl-C),
// SIGTERM and SIGHUP (the terminal gone), and every other one whose default
// is to end the process (SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, the
// real-time signals, ...) where it is still at its default when the handlers
// are installed. Not SIGPIPE (ignored), SIGKILL, nor the signals of a fault
// in the program (SIGSEGV, SIGABRT and the like).
//
// During a long run (between CatchStopSignals and ReleaseStopSignals) the
// first of them asks the run to stop: the handler only records which signal
// came; the run reads that between scenes, ends there with its summary and
// exits with 128 plus the signal's number, as a shell reports a process
// ended by it (130, 143, 129, 131). Any other time, and for the second signal
// of a run, the signal ends the process at once: every pending output file
// still under a name is removed first, then the process ends by the signal
// itself.
//
// On Windows the console's events take the signals' place (Ctrl-C as
// SIGINT, Ctrl-Break as SIGBREAK, the console closed as SIGHUP, logoff and
// shutdown as SIGTERM; signals_win32.cpp), with the same exit codes.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace orv::cli {

// Installs the handlers (once) and lets the next signal ask the run to stop;
// clears any earlier request.
void CatchStopSignals();

// From now on a signal ends the process (removing the pending files).
void ReleaseStopSignals();

// The signal that asked the run to stop, or 0 while none has.
int StopSignal();

// Whether a stop has been asked for, as a flag a run can be handed to read
// between scenes; safe to read from any thread.
const std::atomic<bool>& StopFlag();

// "SIGINT", "SIGTERM", "SIGQUIT" and so on (on Windows "SIGBREAK" too), or
// "signal N" for a real-time one.
std::string SignalName(int signal);

// The pending files a signal must remove: Track returns a slot (-1 when the
// path is too long or every slot is taken; the file is then not removed),
// Untrack gives it back. Installs the handlers. The stop signals are held
// off while a slot changes.
int TrackPendingFile(const char* path);
void UntrackPendingFile(int slot);

// Holds every one of these signals off for its lifetime, on this thread: a
// pending file made or put in place while one lives is tracked or untracked
// with it.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  // What each OS keeps to give back (Linux: the thread's signal mask
  // before, a sigset_t), in place: holding allocates nothing.
  alignas(alignof(long long)) unsigned char previous_[128];
};

}  // namespace orv::cli
