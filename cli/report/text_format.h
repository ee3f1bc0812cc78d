// Numbers as the reports write them.
#pragma once

#include <cstdint>
#include <string>

namespace orv::cli {

// 9989239400 as "9,989,239,400".
std::string Grouped(uint64_t value);

// A number with `digits` decimals, "1234.568", and a number to `digits`
// significant digits, "0.0312" or "1.08e-05": with a '.' whatever the
// locale, as files for scripts and spreadsheets need.
std::string Decimal(double value, int digits);
std::string Significant(double value, int digits);

// The count and its noun, one or many: "1 pass", "0 passes", "3 passes".
std::string Counted(uint64_t count, const std::string& one, const std::string& many);

}  // namespace orv::cli
