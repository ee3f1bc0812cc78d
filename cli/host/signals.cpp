#include "cli/host/signals.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace orv::cli {
namespace {

constexpr int Owned[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the signal handler, which may only touch lock-free atomics.
std::atomic<int> Requested{0};
std::atomic<bool> Stop{false};
std::atomic<bool> Catching{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The pending files: a slot's path is read by the handler only while the
// slot is live, and written only while it is not.
constexpr int Slots = 8;
char PendingPaths[Slots][PATH_MAX];
std::atomic<bool> Live[Slots];
std::mutex SlotsTaken;  // between threads; the handler takes no lock

void RemovePendingFiles() {
  for (int i = 0; i < Slots; ++i) {
    if (Live[i].load()) unlink(PendingPaths[i]);
  }
}

extern "C" void OnSignal(int signal) {
  int none = 0;
  if (Catching.load() && Requested.compare_exchange_strong(none, signal)) {
    Stop.store(true);
    return;
  }
  // Whoever presses Ctrl-C twice does not want to wait for a scene.
  RemovePendingFiles();
  struct sigaction fallBack {};
  fallBack.sa_handler = SIG_DFL;
  sigemptyset(&fallBack.sa_mask);
  sigaction(signal, &fallBack, nullptr);
  // Held off while the handler runs: it ends the process once the handler returns.
  raise(signal);
}

void Install() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Every one of them is held off while the handler runs, so the first one wins.
    for (int s : Owned) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (int s : Owned) sigaction(s, &action, nullptr);
  });
}

sigset_t OwnedSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : Owned) sigaddset(&set, s);
  return set;
}

}  // namespace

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
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGHUP) return "SIGHUP";
  return "signal " + std::to_string(signal);
}

int TrackPendingFile(const char* path) {
  Install();
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  std::lock_guard<std::mutex> lock(SlotsTaken);
  for (int i = 0; i < Slots; ++i) {
    if (Live[i].load()) continue;
    std::memcpy(PendingPaths[i], path, length + 1);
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

StopSignalsHeld::StopSignalsHeld() {
  const sigset_t owned = OwnedSet();
  pthread_sigmask(SIG_BLOCK, &owned, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace orv::cli
