// A processor that reports no SSE2, linked into a test build of orvmark-sse2
// in place of the real answers, so that its refusal can be seen on a machine
// that has SSE2: CPUID as the processor answers it, with the SSE2 bit of leaf
// 1 cleared, and no vector state saved.
#include <cpuid.h>

#include "core/processor_words.h"

namespace orv {

CpuidWords Cpuid(uint32_t leaf, uint32_t subleaf) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid_count(leaf, subleaf, eax, ebx, ecx, edx);
  if (leaf == 1) edx &= ~(1u << 26);
  return CpuidWords{eax, ebx, ecx, edx};
}

uint32_t SavedStates() { return 0; }

}  // namespace orv
