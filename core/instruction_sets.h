// Which vector instruction sets this processor and its operating system can
// run. Asking takes CPUID and XGETBV, which trap to the hypervisor on a
// virtual machine: ask once per process, before any timed work, and hand the
// answer to whoever needs it.
#pragma once

namespace orv {

struct InstructionSets {
  bool avxState;  // AVX and the OS saving the upper halves of the vector registers (vzeroupper exists)
  bool avx2;      // 256-bit integer and double vectors, with the OS saving them
  bool avx512;    // AVX-512 F, DQ, BW and VL, with the OS saving the mask and 512-bit registers
};

// Asks the processor (CPUID leaves 1 and 7) and the operating system (XGETBV).
InstructionSets DetectInstructionSets();

// The answer for this process: filled by DetectInstructionSets' first caller
// through InitInstructionSets, all false before. Read freely afterwards.
extern InstructionSets ProcessorInstructionSets;

// Fills ProcessorInstructionSets, once; later calls do nothing. Call it on the
// main thread before any worker exists and before a timed run starts.
void InitInstructionSets();

}  // namespace orv
