// The processor's name as its maker gives it, asked in the processor's own
// way: one file per architecture (processor_brand_x86.cpp: the CPUID brand
// string; processor_brand_aarch64.cpp: the name made from the MIDR;
// processor_brand_other.cpp), chosen by the build.
#pragma once

#include <string>

namespace orv::cli {

// The processor's name, blanks at either end removed; "unknown processor"
// where the processor gives none.
std::string ProcessorBrand();

}  // namespace orv::cli
