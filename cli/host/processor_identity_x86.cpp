// The processor's identity on x86-64, from CPUID: the vendor string of leaf
// 0; family, model and stepping from leaf 1's EAX with the extended fields
// added as both makers define them (the extended family is added only to
// family 15, the extended model only for families 6 and 15); the hypervisor
// bit, leaf 1 ECX bit 31, which a virtual machine's processor sets.
#include <cpuid.h>

#include <cstring>

#include "cli/host/processor_identity.h"

namespace orv::cli {

ProcessorIdentity ReadProcessorIdentity() {
  ProcessorIdentity identity;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return identity;
  const unsigned highestLeaf = eax;
  char vendor[12 + 1] = {};
  // The vendor string runs through EBX, EDX, ECX.
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  identity.vendor = vendor;
  if (highestLeaf < 1) return identity;
  __cpuid(1, eax, ebx, ecx, edx);
  const int stepping = static_cast<int>(eax & 0xF);
  const int baseModel = static_cast<int>((eax >> 4) & 0xF);
  const int baseFamily = static_cast<int>((eax >> 8) & 0xF);
  const int extendedModel = static_cast<int>((eax >> 16) & 0xF);
  const int extendedFamily = static_cast<int>((eax >> 20) & 0xFF);
  identity.family = baseFamily == 15 ? baseFamily + extendedFamily : baseFamily;
  identity.model = baseFamily == 6 || baseFamily == 15 ? (extendedModel << 4) + baseModel : baseModel;
  identity.stepping = stepping;
  constexpr unsigned HypervisorBit = 1u << 31;
  identity.virtualMachine = (ecx & HypervisorBit) != 0;
  return identity;
}

}  // namespace orv::cli
