// The reading of an x86 processor's words, pure and built for every
// processor, so that its cases are tested wherever the tests run; the
// asking is instruction_sets_x86.cpp's.
#include "core/instruction_sets_x86.h"

namespace orv {
namespace {

// CPUID leaf 1.
constexpr uint32_t OsXsaveBit = 1u << 27;  // ECX: XGETBV exists, the OS has enabled it
constexpr uint32_t AvxBit = 1u << 28;      // ECX

// XCR0, the state components the operating system saves on a switch.
constexpr uint32_t SseState = 1u << 1;
constexpr uint32_t AvxUpperState = 1u << 2;
constexpr uint32_t OpmaskState = 1u << 5;
constexpr uint32_t ZmmUpperState = 1u << 6;  // upper 256 bits of zmm0..15
constexpr uint32_t HighZmmState = 1u << 7;   // zmm16..31
constexpr uint32_t YmmStates = SseState | AvxUpperState;
constexpr uint32_t ZmmStates = YmmStates | OpmaskState | ZmmUpperState | HighZmmState;

// CPUID leaf 7, sub-leaf 0, EBX.
constexpr uint32_t Avx2Bit = 1u << 5;
constexpr uint32_t Avx512FBit = 1u << 16;
constexpr uint32_t Avx512DqBit = 1u << 17;
constexpr uint32_t Avx512BwBit = 1u << 30;
constexpr uint32_t Avx512VlBit = 1u << 31;
constexpr uint32_t Avx512Bits = Avx512FBit | Avx512DqBit | Avx512BwBit | Avx512VlBit;

}  // namespace

InstructionSets InstructionSetsFromWords(const X86FeatureWords& words) {
  InstructionSets found = {};
  found.architecture = Architecture::X86;
  // A processor without leaf 1 has no vector state to speak of.
  if (words.maxLeaf < 1) return found;
  if ((words.leaf1Ecx & AvxBit) == 0 || (words.leaf1Ecx & OsXsaveBit) == 0) return found;
  found.avxState = (words.xcr0 & YmmStates) == YmmStates;
  if (!found.avxState || words.maxLeaf < 7) return found;

  found.avx2 = (words.leaf7Ebx & Avx2Bit) != 0;
  found.avx512 = found.avx2 && (words.leaf7Ebx & Avx512Bits) == Avx512Bits && (words.xcr0 & ZmmStates) == ZmmStates;
  return found;
}

}  // namespace orv
