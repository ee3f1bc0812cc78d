// The stop signals' state, alike on every OS: the run's request, its flag
// and the pending files' slots (cli/host/signals.h); each OS's file installs
// the handlers that read them.
#include "cli/host/signals.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "cli/host/stop_requests.h"

namespace orv::cli {
namespace {

// Written by the handlers, which may only touch lock-free atomics.
std::atomic<int> Requested{0};
std::atomic<bool> Stop{false};
std::atomic<bool> Catching{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The pending files: a slot's path is read by a handler only while the
// slot is live, and written only while it is not.
constexpr int Slots = 16;
constexpr size_t LongestPath = 4096;  // bytes with the closing NUL: Linux's PATH_MAX
char PendingPaths[Slots][LongestPath];
std::atomic<bool> Live[Slots];
std::mutex SlotsTaken;  // between threads; a handler takes no lock

}  // namespace

bool AskRunToStop(int signal) {
  int none = 0;
  if (!Catching.load() || !Requested.compare_exchange_strong(none, signal)) return false;
  Stop.store(true);
  return true;
}

void ForEachPendingFile(void (*remove)(const char* path)) {
  for (int i = 0; i < Slots; ++i) {
    if (Live[i].load()) remove(PendingPaths[i]);
  }
}

void CatchStopSignals() {
  InstallStopHandlers();
  Requested.store(0);
  Stop.store(false);
  Catching.store(true);
}

void ReleaseStopSignals() { Catching.store(false); }

int StopSignal() { return Requested.load(); }

const std::atomic<bool>& StopFlag() { return Stop; }

int TrackPendingFile(const char* path) {
  InstallStopHandlers();
  const size_t length = std::strlen(path);
  if (length >= LongestPath) return -1;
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

}  // namespace orv::cli
