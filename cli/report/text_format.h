// Numbers as the reports write them.
#pragma once

#include <cstdint>
#include <string>

namespace orv::cli {

// 9989239400 as "9,989,239,400".
std::string Grouped(uint64_t value);

// The count and its noun, one or many: "1 pass", "0 passes", "3 passes".
std::string Counted(uint64_t count, const std::string& one, const std::string& many);

}  // namespace orv::cli
