// Worker threads started once and handed one job after another: each job is
// the same body run by every worker at once, with its index, and ends when
// all of them have returned. No thread is started or ended between jobs, so
// a timed span made of jobs contains only the work and two handshakes each.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orv::cli {

// Not one worker could be started: "no worker thread could be started: REASON".
struct NoWorkerStarted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class PersistentWorkers {
 public:
  // Starts count workers, or as many of them as the system lets start (the
  // first ones: Count() tells); worker i is bound to processors[i % size]
  // (not bound when processors is empty). Returns once every started worker
  // has bound itself and waits for its first job. Throws NoWorkerStarted
  // when none could be.
  PersistentWorkers(int count, const std::vector<int>& processors, std::function<void(int32_t worker)> body);
  // Ends the workers; none may be inside a job.
  ~PersistentWorkers();
  PersistentWorkers(const PersistentWorkers&) = delete;
  PersistentWorkers& operator=(const PersistentWorkers&) = delete;

  // Runs the body once on every worker and returns once all have returned.
  // What the caller wrote before is seen by the workers, and what they wrote
  // is seen by the caller afterwards.
  void RunJob();

  // The workers started, 1 to the count asked for.
  int Count() const { return static_cast<int>(threads_.size()); }
  // The processor worker i is bound to, or -1 where it could not be bound.
  int BoundProcessor(int worker) const { return bound_[static_cast<size_t>(worker)]; }

 private:
  void Loop(int32_t worker, int processor);

  std::function<void(int32_t)> body_;
  std::vector<int> bound_;
  std::vector<std::thread> threads_;
  // Raised by one for each job (and once more to end); workers wait on it.
  std::atomic<uint32_t> generation_{0};
  // Workers still inside the current job (or still starting); the caller waits on it.
  std::atomic<int32_t> remaining_{0};
  bool ending_ = false;  // written before the last raise of generation_
};

}  // namespace orv::cli
