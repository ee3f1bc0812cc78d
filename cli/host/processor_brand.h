// The processor's name as its maker gives it.
#pragma once

#include <string>

namespace orv::cli {

// The brand string of CPUID leaves 0x80000002 ... 0x80000004, blanks at
// either end removed; "unknown processor" where the leaves are missing.
std::string ProcessorBrand();

}  // namespace orv::cli
