// The calling thread bound to one processor, by orvmark's processor number:
// on Linux the kernel's CPU number, on Windows the number across the
// processor groups (processor_topology.h).
#pragma once

namespace orv::cli {

// Binds the calling thread to `processor` for the rest of its life; false
// where it cannot (no such processor, or the system refuses).
bool BindCallingThread(int processor);

// The calling thread bound to `processor` while the object lives, and given
// the affinity it had before back when it ends. Unbound where the binding
// fails, and then nothing is given back.
class TemporaryBinding {
 public:
  explicit TemporaryBinding(int processor);
  ~TemporaryBinding();
  TemporaryBinding(const TemporaryBinding&) = delete;
  TemporaryBinding& operator=(const TemporaryBinding&) = delete;

  bool Bound() const { return bound_; }

 private:
  // The earlier affinity in the system's own form (Linux a cpu_set_t,
  // Windows a GROUP_AFFINITY), which each system's file checks fits.
  alignas(8) unsigned char earlier_[128] = {};
  bool bound_ = false;
};

}  // namespace orv::cli
