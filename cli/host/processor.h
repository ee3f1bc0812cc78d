// What the processor says of itself, asked in its architecture's own way: one
// file per architecture, chosen by the build (processor_x86.cpp: CPUID's
// brand string, vendor, family, model, stepping and hypervisor bit;
// processor_aarch64.cpp: the name made from the MIDR; processor_other.cpp:
// nothing). Each leaves absent what it cannot ask.
#pragma once

#include <optional>
#include <string>

namespace orv::cli {

// The processor's name as its maker gives it, blanks at either end removed;
// "unknown processor" where the processor gives none.
std::string ProcessorBrand();

struct ProcessorIdentity {
  std::optional<std::string> vendor;  // "AuthenticAMD", "GenuineIntel"
  std::optional<int> family;          // with the extended family added, as the maker counts it
  std::optional<int> model;           // with the extended model
  std::optional<int> stepping;
  std::optional<bool> virtualMachine;  // the processor says it runs under a hypervisor
};

ProcessorIdentity ReadProcessorIdentity();

}  // namespace orv::cli
