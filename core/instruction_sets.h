// What the processor can run, in one place: its architecture and the vector
// instruction sets (with the operating system saving their registers) that
// the kernels may use.
//
// Each architecture asks in its own way, in a file of its own
// (instruction_sets_x86.cpp, instruction_sets_aarch64.cpp,
// instruction_sets_other.cpp), chosen by the build. On x86 asking takes
// CPUID and XGETBV, which trap to the hypervisor on a virtual machine; on
// 64-bit ARM it reads the hardware capabilities the kernel handed the
// process (getauxval) and the SVE vector length (prctl). A program asks at
// its start, before any timed work, and hands the answer to whoever needs it.
#pragma once

namespace orv {

// The processor's architecture, as the build knows it. Other: one the
// benchmark has no vector kernel for (the portable kernel runs there).
enum class Architecture { Other, X86, Aarch64 };

struct InstructionSets {
  Architecture architecture = Architecture::Other;
  // x86
  bool avxState = false;  // AVX and the OS saving the upper halves of the vector registers (vzeroupper exists)
  bool avx2 = false;      // 256-bit integer and double vectors, with the OS saving them
  bool avx512 = false;    // AVX-512 F, DQ, BW and VL, with the OS saving the mask and 512-bit registers
  // 64-bit ARM
  bool neon = false;       // AdvSIMD, two doubles a vector: every aarch64 processor has it
  bool sve = false;        // the scalable vectors, with the kernel letting the process use them
  int sveVectorBytes = 0;  // the process's SVE vector length, 16 to 256 bytes; 0 without SVE
};

// Asks the processor and the operating system.
InstructionSets DetectInstructionSets();

// The answer for this process: filled by InitInstructionSets, all false
// (architecture Other) before. Read freely afterwards.
extern InstructionSets ProcessorInstructionSets;

// Fills ProcessorInstructionSets, once; later calls do nothing. Call it on the
// main thread before any worker exists and before a timed run starts.
void InitInstructionSets();

}  // namespace orv
