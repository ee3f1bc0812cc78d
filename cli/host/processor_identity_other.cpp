// The processor's identity where there is no CPUID to ask (64-bit ARM and
// every other processor but x86-64): nothing is known of it here, so every
// field is absent. A 64-bit ARM processor's implementer and part are in its
// name (processor_brand_aarch64.cpp).
#include "cli/host/processor_identity.h"

namespace orv::cli {

ProcessorIdentity ReadProcessorIdentity() { return {}; }

}  // namespace orv::cli
