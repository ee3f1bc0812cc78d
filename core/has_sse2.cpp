// The one capability test of orvmark-sse2.
#include "core/benchmark_run.h"

namespace orv {
namespace {
constexpr uint32_t Sse2FeatureBit = 1u << 26;  // of the standard feature word (EDX)
}  // namespace

bool HasSse2() { return (ProcessorFeatureWord() & Sse2FeatureBit) != 0; }

}  // namespace orv
