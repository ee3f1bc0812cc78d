// The rank test and the ratio interval of orvmark compare, worked out
// straight from their definitions, slowly, for the tests to hold the
// program's statistics against: every way of splitting the values into two
// sets counted one by one, the variance of the rank sum taken as that of a
// sample drawn without replacement, and the interval found by trying the
// test at every ratio.
#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace orv::rank_reference {

// The pairs (a[i], b[j]) with b[j] > a[i], a tie counting one half.
double UOf(const std::vector<double>& a, const std::vector<double>& b);

// The two-sided exact p: the share of all C(m+n, m) ways of drawing m of the
// m + n values as the first set whose U lies at least as far from mn/2 as
// the observed U. m + n at most 24.
double ExactP(const std::vector<double>& a, const std::vector<double>& b);

// The two-sided p of the normal approximation: U's mean and variance those
// of the rank sum of m values drawn without replacement from the m + n mid
// ranks (ties taking the mean of their ranks), less one half for continuity.
double NormalP(const std::vector<double>& a, const std::vector<double>& b);

// The median of the m n ratios b[j] / a[i] (for an even count the geometric
// mean of the middle two).
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b);

// The ratios r at which the test of a against b / r gives p >= 0.05, tried
// between every two neighbouring ratios b[j] / a[i] and beyond the ends:
// their lowest and highest bound, or nothing when the ends are reached (too
// few values). exact: ExactP, else NormalP.
std::optional<std::pair<double, double>> AcceptedRatios(const std::vector<double>& a, const std::vector<double>& b,
                                                        bool exact);

}  // namespace orv::rank_reference
