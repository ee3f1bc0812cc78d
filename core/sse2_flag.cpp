// orvmark-sse2's one question of the processor, in a file of its own: a
// program that links it gets CPUID's wrapper with it and nothing of the
// instruction-set detection (no other leaf, no XGETBV).
#include "core/processor_words.h"

namespace orv {
namespace {

constexpr uint32_t Sse2Bit = 1u << 26;  // CPUID leaf 1, EDX

}  // namespace

bool HasSse2() { return (Cpuid(1, 0).edx & Sse2Bit) != 0; }

}  // namespace orv
