// A processor the benchmark knows no way to ask: "unknown processor", and
// every field of its identity absent.
#include "cli/host/processor.h"

namespace orv::cli {

std::string ProcessorBrand() { return "unknown processor"; }

ProcessorIdentity ReadProcessorIdentity() { return {}; }

}  // namespace orv::cli
