#include "cli/host/signals.h"

#include <signal.h>

#include <atomic>

namespace orv::cli {
namespace {

// Written by the signal handler, which may only touch lock-free atomics.
std::atomic<int> Requested{0};
std::atomic<bool> Stop{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

struct sigaction PreviousInterrupt;
struct sigaction PreviousTerminate;
bool Installed = false;

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  Requested.compare_exchange_strong(none, signal);
  Stop.store(true);
  // The next signal of either kind takes its default action and ends the
  // process: whoever presses Ctrl-C twice does not want to wait for a scene.
  struct sigaction fallBack {};
  fallBack.sa_handler = SIG_DFL;
  sigemptyset(&fallBack.sa_mask);
  sigaction(SIGINT, &fallBack, nullptr);
  sigaction(SIGTERM, &fallBack, nullptr);
}

}  // namespace

void CatchStopSignals() {
  Requested.store(0);
  Stop.store(false);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Both signals are held off while the handler runs, so the first one wins.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_RESTART;
  struct sigaction* previousInterrupt = Installed ? nullptr : &PreviousInterrupt;
  struct sigaction* previousTerminate = Installed ? nullptr : &PreviousTerminate;
  sigaction(SIGINT, &action, previousInterrupt);
  sigaction(SIGTERM, &action, previousTerminate);
  Installed = true;
}

void ReleaseStopSignals() {
  if (!Installed) return;
  sigaction(SIGINT, &PreviousInterrupt, nullptr);
  sigaction(SIGTERM, &PreviousTerminate, nullptr);
  Installed = false;
}

int StopSignal() { return Requested.load(); }

const std::atomic<bool>& StopFlag() { return Stop; }

}  // namespace orv::cli
