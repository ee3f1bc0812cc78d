// The processor's own answers: the one file that executes CPUID and XGETBV.
#include <cpuid.h>

#include "core/processor_words.h"

namespace orv {

CpuidWords Cpuid(uint32_t leaf, uint32_t subleaf) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid_count(leaf, subleaf, eax, ebx, ecx, edx);
  return CpuidWords{eax, ebx, ecx, edx};
}

uint32_t SavedStates() {
  uint32_t low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

}  // namespace orv
