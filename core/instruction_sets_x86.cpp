// What an x86 processor runs, by CPUID leaves 0, 1 and 7 and XGETBV, read by
// InstructionSetsFromWords (x86_feature_words.cpp).
#include "core/instruction_sets_x86.h"
#include "core/processor_words.h"

namespace orv {
namespace {

constexpr uint32_t OsXsaveBit = 1u << 27;  // CPUID leaf 1, ECX: XGETBV exists, the OS has enabled it

}  // namespace

InstructionSets DetectInstructionSets() {
  // Each word asked only where the processor says it may be: leaf 7 where
  // leaf 0 reaches it, XGETBV where leaf 1 reports OSXSAVE.
  X86FeatureWords words;
  words.maxLeaf = Cpuid(0, 0).eax;
  if (words.maxLeaf >= 1) words.leaf1Ecx = Cpuid(1, 0).ecx;
  if ((words.leaf1Ecx & OsXsaveBit) != 0) words.xcr0 = SavedStates();
  if (words.maxLeaf >= 7) words.leaf7Ebx = Cpuid(7, 0).ebx;
  return InstructionSetsFromWords(words);
}

}  // namespace orv
