// The processor's own words on x86, by CPUID (core/processor_words.h): the
// brand string of leaves 0x80000002 ... 0x80000004; the vendor string of
// leaf 0; family, model and stepping from leaf 1's EAX with the extended
// fields added as both makers define them (the extended family is added only
// to family 15, the extended model only for families 6 and 15); the
// hypervisor bit, leaf 1 ECX bit 31, which a virtual machine's processor sets;
// the hybrid bit, leaf 7 EDX bit 15, and on a hybrid part the core type of
// leaf 0x1A.
#include <cstring>

#include "cli/host/processor.h"
#include "core/processor_words.h"

namespace orv::cli {

std::string ProcessorBrand() {
  constexpr uint32_t FirstLeaf = 0x80000002u;
  constexpr uint32_t LastLeaf = 0x80000004u;
  // Leaf 0x80000000 gives the highest extended leaf.
  if (Cpuid(0x80000000u, 0).eax < LastLeaf) return "unknown processor";
  char text[48 + 1] = {};
  for (uint32_t leaf = FirstLeaf; leaf <= LastLeaf; ++leaf) {
    const CpuidWords words = Cpuid(leaf, 0);
    const uint32_t registers[4] = {words.eax, words.ebx, words.ecx, words.edx};
    std::memcpy(text + (leaf - FirstLeaf) * sizeof registers, registers, sizeof registers);
  }
  std::string brand(text);
  const size_t first = brand.find_first_not_of(' ');
  if (first == std::string::npos) return "unknown processor";
  return brand.substr(first, brand.find_last_not_of(' ') - first + 1);
}

ProcessorIdentity ReadProcessorIdentity() {
  ProcessorIdentity identity;
  const CpuidWords leaf0 = Cpuid(0, 0);
  char vendor[12 + 1] = {};
  // The vendor string runs through EBX, EDX, ECX.
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);
  identity.vendor = vendor;
  if (leaf0.eax < 1) return identity;  // the highest standard leaf
  const CpuidWords leaf1 = Cpuid(1, 0);
  const int stepping = static_cast<int>(leaf1.eax & 0xF);
  const int baseModel = static_cast<int>((leaf1.eax >> 4) & 0xF);
  const int baseFamily = static_cast<int>((leaf1.eax >> 8) & 0xF);
  const int extendedModel = static_cast<int>((leaf1.eax >> 16) & 0xF);
  const int extendedFamily = static_cast<int>((leaf1.eax >> 20) & 0xFF);
  identity.family = baseFamily == 15 ? baseFamily + extendedFamily : baseFamily;
  identity.model = baseFamily == 6 || baseFamily == 15 ? (extendedModel << 4) + baseModel : baseModel;
  identity.stepping = stepping;
  constexpr uint32_t HypervisorBit = 1u << 31;
  identity.virtualMachine = (leaf1.ecx & HypervisorBit) != 0;
  return identity;
}

bool ProcessorIsHybrid() {
  constexpr uint32_t HybridBit = 1u << 15;
  // Leaf 0 gives the highest standard leaf.
  return Cpuid(0, 0).eax >= 7 && (Cpuid(7, 0).edx & HybridBit) != 0;
}

std::optional<std::string> CoreTypeOfThisProcessor() {
  constexpr uint32_t CoreTypeLeaf = 0x1A;
  constexpr uint32_t IntelAtom = 0x20, IntelCore = 0x40;
  if (Cpuid(0, 0).eax < CoreTypeLeaf || !ProcessorIsHybrid()) return std::nullopt;
  const uint32_t type = Cpuid(CoreTypeLeaf, 0).eax >> 24;
  if (type == IntelCore) return "performance";
  if (type == IntelAtom) return "efficient";
  return std::nullopt;
}

}  // namespace orv::cli
