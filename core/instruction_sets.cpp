#include "core/instruction_sets.h"

#include <cpuid.h>
#include <cstdint>

namespace orv {
namespace {

// XCR0, the state components the operating system saves on a switch.
constexpr uint32_t SseState = 1u << 1;
constexpr uint32_t AvxUpperState = 1u << 2;
constexpr uint32_t OpmaskState = 1u << 5;
constexpr uint32_t ZmmUpperState = 1u << 6;  // upper 256 bits of zmm0..15
constexpr uint32_t HighZmmState = 1u << 7;   // zmm16..31
constexpr uint32_t YmmStates = SseState | AvxUpperState;
constexpr uint32_t ZmmStates = YmmStates | OpmaskState | ZmmUpperState | HighZmmState;

// CPUID leaf 7, sub-leaf 0, EBX.
constexpr unsigned Avx2Bit = 1u << 5;
constexpr unsigned Avx512FBit = 1u << 16;
constexpr unsigned Avx512DqBit = 1u << 17;
constexpr unsigned Avx512BwBit = 1u << 30;
constexpr unsigned Avx512VlBit = 1u << 31;
constexpr unsigned Avx512Bits = Avx512FBit | Avx512DqBit | Avx512BwBit | Avx512VlBit;

uint32_t SavedStates() {
  uint32_t low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

bool Initialised = false;

}  // namespace

InstructionSets ProcessorInstructionSets = {false, false, false};

InstructionSets DetectInstructionSets() {
  InstructionSets found = {false, false, false};
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return found;
  // XGETBV exists only where the OS has enabled it (OSXSAVE).
  if ((c & bit_AVX) == 0 || (c & bit_OSXSAVE) == 0) return found;
  const uint32_t states = SavedStates();
  found.avxState = (states & YmmStates) == YmmStates;
  if (!found.avxState) return found;

  unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf < 7) return found;
  __cpuid_count(7, 0, a, b, c, d);
  found.avx2 = (b & Avx2Bit) != 0;
  found.avx512 = found.avx2 && (b & Avx512Bits) == Avx512Bits && (states & ZmmStates) == ZmmStates;
  return found;
}

void InitInstructionSets() {
  if (Initialised) return;
  ProcessorInstructionSets = DetectInstructionSets();
  Initialised = true;
}

}  // namespace orv
