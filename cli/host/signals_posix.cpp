#include "cli/host/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <string>

#include "cli/host/stop_requests.h"

namespace orv::cli {
namespace {

// Always the program's: Ctrl-C, kill's default, the terminal gone.
constexpr int AlwaysOwned[] = {SIGINT, SIGTERM, SIGHUP};
// Every other signal whose default is to end the process, apart from
// SIGPIPE (ignored: a write then fails and is told), SIGKILL (nothing can
// catch it) and those that tell of a fault in the program itself (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT: a handler that returned
// would run the faulting instruction again). Taken only while at their
// default: one ignored (as a test ignores SIGXFSZ to see a write fail) or
// handled by another (a profiler's SIGPROF) is left so. The real-time
// signals, numbered at run time, are added to these.
constexpr int AlsoEnding[] = {
    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Every signal that may be the program's: held off together, and while the
// handler runs.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : AlwaysOwned) sigaddset(&set, s);
  for (int s : AlsoEnding) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
  return set;
}

void RemoveOne(const char* path) { unlink(path); }

extern "C" void OnSignal(int signal) {
  if (AskRunToStop(signal)) return;
  // Whoever presses Ctrl-C twice does not want to wait for a scene.
  ForEachPendingFile(RemoveOne);
  struct sigaction fallBack {};
  fallBack.sa_handler = SIG_DFL;
  sigemptyset(&fallBack.sa_mask);
  sigaction(signal, &fallBack, nullptr);
  // Held off while the handler runs: it ends the process once the handler returns.
  raise(signal);
}

}  // namespace

void InstallStopHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // Every one of them is held off while the handler runs, so the first one wins.
    action.sa_mask = EndingSignals();
    action.sa_flags = SA_RESTART;
    for (int s : AlwaysOwned) sigaction(s, &action, nullptr);
    const auto takeAtDefault = [&action](int s) {
      struct sigaction now {};
      if (sigaction(s, nullptr, &now) == 0 && now.sa_handler == SIG_DFL && !(now.sa_flags & SA_SIGINFO)) {
        sigaction(s, &action, nullptr);
      }
    };
    for (int s : AlsoEnding) takeAtDefault(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) takeAtDefault(s);
  });
}

std::string SignalName(int signal) {
  static constexpr struct {
    int number;
    const char* name;
  } Names[] = {
      {SIGINT, "SIGINT"},       {SIGTERM, "SIGTERM"},     {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},
      {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},     {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"},
      {SIGPROF, "SIGPROF"},     {SIGXCPU, "SIGXCPU"},     {SIGXFSZ, "SIGXFSZ"}, {SIGIO, "SIGIO"},
#ifdef SIGPWR
      {SIGPWR, "SIGPWR"},
#endif
#ifdef SIGSTKFLT
      {SIGSTKFLT, "SIGSTKFLT"},
#endif
  };
  for (const auto& known : Names) {
    if (known.number == signal) return known.name;
  }
  return "signal " + std::to_string(signal);
}

StopSignalsHeld::StopSignalsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof previous_ && alignof(sigset_t) <= alignof(long long));
  const sigset_t ending = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &ending, new (previous_) sigset_t);
}

StopSignalsHeld::~StopSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, std::launder(reinterpret_cast<sigset_t*>(previous_)), nullptr);
}

}  // namespace orv::cli
