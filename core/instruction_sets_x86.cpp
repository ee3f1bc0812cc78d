// What an x86 processor runs, by CPUID leaves 1 and 7 and XGETBV.
#include "core/instruction_sets.h"
#include "core/processor_words.h"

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

InstructionSets DetectInstructionSets() {
  InstructionSets found = {};
  found.architecture = Architecture::X86;
  // Leaf 0 gives the highest standard leaf; a processor without leaf 1 has
  // no vector state to speak of.
  const uint32_t maxLeaf = Cpuid(0, 0).eax;
  if (maxLeaf < 1) return found;
  const CpuidWords standard = Cpuid(1, 0);
  if ((standard.ecx & AvxBit) == 0 || (standard.ecx & OsXsaveBit) == 0) return found;
  const uint32_t states = SavedStates();
  found.avxState = (states & YmmStates) == YmmStates;
  if (!found.avxState || maxLeaf < 7) return found;

  const uint32_t extended = Cpuid(7, 0).ebx;
  found.avx2 = (extended & Avx2Bit) != 0;
  found.avx512 = found.avx2 && (extended & Avx512Bits) == Avx512Bits && (states & ZmmStates) == ZmmStates;
  return found;
}

}  // namespace orv
