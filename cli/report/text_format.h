// Numbers as the reports write them.
#pragma once

#include <cstdint>
#include <string>

namespace orv::cli {

// 9989239400 as "9,989,239,400".
std::string Grouped(uint64_t value);

}  // namespace orv::cli
