// The processor's feature word with the SSE2 bit cleared, linked into a test
// build of orvmark-sse2 in place of the real one, so that its refusal can be
// seen on a machine that has SSE2.
#include <cpuid.h>

#include "core/benchmark_run.h"

namespace orv {

uint32_t ProcessorFeatureWord() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  return edx & ~(1u << 26);
}

}  // namespace orv
