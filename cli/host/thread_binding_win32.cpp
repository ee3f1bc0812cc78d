// Windows: SetThreadGroupAffinity of the calling thread to the group and bit
// of the processor number (SystemProcessorTopology), so that a machine of
// more than 64 logical processors is used whole, each worker in its own
// group. A thread's affinity lies in one group; the earlier one is what
// SetThreadGroupAffinity hands back.
#include "cli/host/thread_binding.h"

#include <windows.h>

#include <cstring>
#include <optional>

#include "cli/host/processor_topology_win32.h"

namespace orv::cli {
namespace {

// Binds the thread, the affinity it had in `earlier`.
bool BindTo(int processor, GROUP_AFFINITY& earlier) {
  const std::optional<ProcessorTopology>& topology = SystemProcessorTopology();
  if (!topology) return false;
  const std::optional<GroupProcessor> at = topology->BindingOf(processor);
  if (!at) return false;
  GROUP_AFFINITY one{};
  one.Mask = KAFFINITY{1} << at->bit;
  one.Group = static_cast<WORD>(at->group);
  return SetThreadGroupAffinity(GetCurrentThread(), &one, &earlier) != 0;
}

}  // namespace

bool BindCallingThread(int processor) {
  GROUP_AFFINITY earlier{};
  return BindTo(processor, earlier);
}

TemporaryBinding::TemporaryBinding(int processor) {
  static_assert(sizeof(GROUP_AFFINITY) <= sizeof earlier_);
  GROUP_AFFINITY earlier{};
  bound_ = BindTo(processor, earlier);
  if (bound_) std::memcpy(earlier_, &earlier, sizeof earlier);
}

TemporaryBinding::~TemporaryBinding() {
  if (!bound_) return;
  GROUP_AFFINITY earlier;
  std::memcpy(&earlier, earlier_, sizeof earlier);
  SetThreadGroupAffinity(GetCurrentThread(), &earlier, nullptr);
}

}  // namespace orv::cli
