// The figures the scenes are known by, written down apart from the code
// under test: the sum of each scene's 600 x 600 escape counts, with the real
// parts of every column by the product rule (orvmark-fpu's pair kernel) and
// with columns 0..5 by additions (orvmark-sse2's six-lane kernel), and the
// GrandTotal of a run's ten passes with each.
#pragma once

#include <cstdint>

#include "tests/support/reference.h"

namespace orv::scene_sums {

inline constexpr uint32_t ProductRule[8] = {144531206, 131066328, 46590910, 84948708,
                                            471153019, 47006478,  8002243,  65625133};
// Scenes 1 and 2 alone differ from the product rule.
inline constexpr uint32_t FirstSixByAdditions[8] = {144531206, 131066316, 46590837, 84948708,
                                                    471153019, 47006478,  8002243,  65625133};

// One pass's total, the eight scenes' sums added.
inline constexpr uint32_t ProductRulePassTotal = 998924025;
inline constexpr uint32_t FirstSixByAdditionsPassTotal = 998923940;

inline constexpr uint32_t ProductRuleGrandTotal = 1248655030;
inline constexpr uint32_t FirstSixByAdditionsGrandTotal = 1248654920;

// Each of a run's ten passes adds the sum of its eight scenes shifted right by 3.
constexpr uint32_t GrandTotalOf(const uint32_t (&sums)[8]) {
  uint32_t pass = 0;
  for (uint32_t sum : sums) pass += sum;
  return 10 * (pass >> 3);
}
constexpr uint32_t PassTotalOf(const uint32_t (&sums)[8]) {
  uint32_t pass = 0;
  for (uint32_t sum : sums) pass += sum;
  return pass;
}
static_assert(PassTotalOf(ProductRule) == ProductRulePassTotal);
static_assert(PassTotalOf(FirstSixByAdditions) == FirstSixByAdditionsPassTotal);
static_assert(GrandTotalOf(ProductRule) == ProductRuleGrandTotal);
static_assert(GrandTotalOf(FirstSixByAdditions) == FirstSixByAdditionsGrandTotal);

// The eight sums of a rule, indexed by scene.
constexpr const uint32_t* Sums(reference::RealParts rule) {
  return rule == reference::RealParts::ProductRule ? ProductRule : FirstSixByAdditions;
}

}  // namespace orv::scene_sums
