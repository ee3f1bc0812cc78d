// The processor's own answer, through CPUID.
#include <cpuid.h>

#include "core/benchmark_run.h"

namespace orv {

uint32_t ProcessorFeatureWord() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  return edx;
}

}  // namespace orv
