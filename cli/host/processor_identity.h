// What the processor says of itself: its maker, its family, model and
// stepping, and whether it runs under a hypervisor. One file per processor
// architecture implements it; each leaves absent what it cannot ask.
#pragma once

#include <optional>
#include <string>

namespace orv::cli {

struct ProcessorIdentity {
  std::optional<std::string> vendor;
  std::optional<int> family;
  std::optional<int> model;
  std::optional<int> stepping;
  std::optional<bool> virtualMachine;
};

ProcessorIdentity ReadProcessorIdentity();

}  // namespace orv::cli
