// The x86 words the instruction sets are read from, and the reading
// (x86_feature_words.cpp, built for every processor), apart from the asking
// (instruction_sets_x86.cpp), so that any processor's answer can be read
// without that processor.
#pragma once

#include <cstdint>

#include "core/instruction_sets.h"

namespace orv {

// What CPUID and XGETBV answered.
struct X86FeatureWords {
  uint32_t maxLeaf = 0;   // CPUID leaf 0, EAX: the highest standard leaf
  uint32_t leaf1Ecx = 0;  // CPUID leaf 1, ECX: AVX (bit 28), OSXSAVE (bit 27)
  uint32_t leaf7Ebx = 0;  // CPUID leaf 7 sub-leaf 0, EBX: AVX2, AVX-512 F, DQ, BW, VL; read only where maxLeaf >= 7
  uint32_t xcr0 = 0;      // XCR0's low word (XGETBV): the states the OS saves; read only where OSXSAVE is set
};

// The instruction sets those words allow: a set counts only where the
// processor has it and the operating system saves its registers.
InstructionSets InstructionSetsFromWords(const X86FeatureWords& words);

}  // namespace orv
