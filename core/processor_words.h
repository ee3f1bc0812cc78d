// The x86 processor's own answers: CPUID and XGETBV, and the SSE2 test of
// orvmark-sse2 made from them. Only processor_words.cpp executes CPUID and
// only saved_states.cpp XGETBV: whatever else asks the processor (what it
// runs, orvmark's record of its brand and identity) asks through these.
// orvmark-fpu, whose kernel needs no answer, asks nothing; orvmark-sse2 asks
// HasSse2 (sse2_flag.cpp) and nothing more.
#pragma once

#include <cstdint>

namespace orv {

// The four registers of one CPUID answer.
struct CpuidWords {
  uint32_t eax, ebx, ecx, edx;
};

// CPUID with the given leaf and sub-leaf, no test of whether it exists.
// Defined alone in processor_words.cpp, and SavedStates alone in
// saved_states.cpp, so that a test build can link a processor that answers
// otherwise.
CpuidWords Cpuid(uint32_t leaf, uint32_t subleaf);

// XCR0 through XGETBV: the state components the operating system saves on a
// switch. Only where CPUID leaf 1 reports OSXSAVE.
uint32_t SavedStates();

// True when the processor reports SSE2: bit 26 of the standard feature word
// (CPUID leaf 1, EDX), the one capability test of orvmark-sse2.
bool HasSse2();

}  // namespace orv
