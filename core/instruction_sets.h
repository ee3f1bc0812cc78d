// What the processor can run, in one place: the SSE2 flag that orvmark-sse2
// tests at its start, and the vector instruction sets (with the operating
// system saving their registers) that the kernels after it may use.
//
// Asking takes CPUID and XGETBV, which trap to the hypervisor on a virtual
// machine: a program asks at its start, before any timed work, and hands the
// answer to whoever needs it. Only processor_words.cpp executes either
// instruction; orvmark-fpu, whose kernel needs no answer, asks nothing.
#pragma once

#include <cstdint>

namespace orv {

// The four registers of one CPUID answer.
struct CpuidWords {
  uint32_t eax, ebx, ecx, edx;
};

// CPUID with the given leaf and sub-leaf, no test of whether it exists.
// Defined alone in processor_words.cpp, with SavedStates, so that a test
// build can link a processor that answers otherwise.
CpuidWords Cpuid(uint32_t leaf, uint32_t subleaf);

// XCR0 through XGETBV: the state components the operating system saves on a
// switch. Only where CPUID leaf 1 reports OSXSAVE.
uint32_t SavedStates();

// True when the processor reports SSE2: bit 26 of the standard feature word
// (CPUID leaf 1, EDX), the one capability test of orvmark-sse2.
bool HasSse2();

struct InstructionSets {
  bool avxState;  // AVX and the OS saving the upper halves of the vector registers (vzeroupper exists)
  bool avx2;      // 256-bit integer and double vectors, with the OS saving them
  bool avx512;    // AVX-512 F, DQ, BW and VL, with the OS saving the mask and 512-bit registers
};

// Asks the processor (CPUID leaves 1 and 7) and the operating system (XGETBV).
InstructionSets DetectInstructionSets();

// The answer for this process: filled by InitInstructionSets, all false
// before. Read freely afterwards.
extern InstructionSets ProcessorInstructionSets;

// Fills ProcessorInstructionSets, once; later calls do nothing. Call it on the
// main thread before any worker exists and before a timed run starts.
void InitInstructionSets();

}  // namespace orv
