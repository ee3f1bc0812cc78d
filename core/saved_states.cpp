// XCR0 as the processor answers it: the one file that executes XGETBV, apart
// from CPUID's, so that a program that asks CPUID alone (orvmark-sse2's SSE2
// flag) carries no XGETBV.
#include "core/processor_words.h"

namespace orv {

uint32_t SavedStates() {
  uint32_t low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

}  // namespace orv
