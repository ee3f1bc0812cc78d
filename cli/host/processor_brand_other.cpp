// A processor the benchmark knows no way to name: "unknown processor".
#include "cli/host/processor_brand.h"

namespace orv::cli {

std::string ProcessorBrand() { return "unknown processor"; }

}  // namespace orv::cli
