// What the processor says of itself, asked in its architecture's own way: one
// file per architecture, chosen by the build (processor_x86.cpp: CPUID's
// brand string, vendor, family, model, stepping and hypervisor bit;
// processor_aarch64.cpp: the name made from the MIDR; processor_other.cpp:
// nothing; the kind of core, which only x86 asks here: an ARM processor's
// kinds come from its parts in /sys). Each leaves absent what it cannot ask.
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

// The processor says it mixes kinds of core (x86: CPUID leaf 7, EDX bit 15,
// a hybrid part); false where it says not, or says nothing.
bool ProcessorIsHybrid();

// On a hybrid part, the kind of the core the calling thread runs on:
// "performance" or "efficient" (x86: CPUID leaf 0x1A, the core type in EAX
// bits 31..24, 0x40 a Core, 0x20 an Atom); none where the processor does not
// tell it. The caller binds the thread to the processor it asks about.
std::optional<std::string> CoreTypeOfThisProcessor();

}  // namespace orv::cli
