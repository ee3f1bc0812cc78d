// Each worker binds itself to its processor as it starts (thread_binding.h); the
// handshakes are atomic words waited on (word_wait.h: futexes on Linux,
// WaitOnAddress on Windows).
#include "cli/engine/persistent_workers.h"

#include <string>
#include <system_error>

#include "cli/host/thread_binding.h"
#include "cli/host/word_wait.h"

namespace orv::cli {
namespace {

// Marks one worker done with a job (or with its start) and wakes the caller
// if it was the last.
void Finish(std::atomic<int32_t>& remaining, int32_t workers = 1) {
  if (remaining.fetch_sub(workers, std::memory_order_acq_rel) == workers) WakeAll(remaining);
}

void WaitUntilZero(std::atomic<int32_t>& remaining) {
  for (int32_t left = remaining.load(std::memory_order_acquire); left != 0;
       left = remaining.load(std::memory_order_acquire)) {
    WaitWhileEqual(remaining, left);
  }
}

}  // namespace

PersistentWorkers::PersistentWorkers(int count, const std::vector<int>& processors,
                                     std::function<void(int32_t)> body)
    : body_(std::move(body)), bound_(static_cast<size_t>(count), -1) {
  remaining_.store(count, std::memory_order_relaxed);
  threads_.reserve(static_cast<size_t>(count));
  std::string refused;
  for (int i = 0; i < count; ++i) {
    const int processor = processors.empty() ? -1 : processors[static_cast<size_t>(i) % processors.size()];
    try {
      threads_.emplace_back([this, i, processor] { Loop(i, processor); });
    } catch (const std::system_error& e) {
      // The system lets no more threads start: the scene is whole with fewer.
      refused = e.code().message();
      break;
    }
  }
  const int started = Count();
  if (started < count) Finish(remaining_, count - started);
  if (started == 0) throw NoWorkerStarted("no worker thread could be started: " + refused);
  WaitUntilZero(remaining_);
}

PersistentWorkers::~PersistentWorkers() {
  ending_ = true;
  generation_.fetch_add(1, std::memory_order_release);
  WakeAll(generation_);
  for (std::thread& t : threads_) t.join();
}

void PersistentWorkers::RunJob() {
  remaining_.store(Count(), std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  WakeAll(generation_);
  WaitUntilZero(remaining_);
}

void PersistentWorkers::Loop(int32_t worker, int processor) {
  if (BindCallingThread(processor)) bound_[static_cast<size_t>(worker)] = processor;
  uint32_t seen = generation_.load(std::memory_order_acquire);
  Finish(remaining_);
  for (;;) {
    WaitWhileEqual(generation_, seen);
    seen = generation_.load(std::memory_order_acquire);
    if (ending_) return;
    body_(worker);
    Finish(remaining_);
  }
}

}  // namespace orv::cli
