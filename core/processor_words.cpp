// The processor's own answers to CPUID: the one file that executes it.
#include <cpuid.h>

#include "core/processor_words.h"

namespace orv {

CpuidWords Cpuid(uint32_t leaf, uint32_t subleaf) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid_count(leaf, subleaf, eax, ebx, ecx, edx);
  return CpuidWords{eax, ebx, ecx, edx};
}

}  // namespace orv
