// A processor the benchmark knows no way to ask: "unknown processor", every
// field of its identity absent, not hybrid and no kind of core.
#include "cli/host/processor.h"

namespace orv::cli {

std::string ProcessorBrand() { return "unknown processor"; }

ProcessorIdentity ReadProcessorIdentity() { return {}; }

bool ProcessorIsHybrid() { return false; }

std::optional<std::string> CoreTypeOfThisProcessor() { return std::nullopt; }

}  // namespace orv::cli
