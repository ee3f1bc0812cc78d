// An independent reference for the tests, written straight from the
// definition of the escape count and sharing no code with the kernels:
//   z1 = c, z(k+1) = z(k)^2 + c; the count is the first k <= 2400 with
//   |z(k)|^2 > 4.0, and 2400 when there is none.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::reference {

uint32_t EscapeCount(double cx, double cy);

// How the real parts of a row are formed: by the product rule
// step * column + x0 for every column, or with columns 0..5 formed by the
// pairwise additions of the six-lane kernel and the product rule after them.
enum class RealParts { ProductRule, FirstSixByAdditions };

double ColumnReal(int scene, int column, RealParts rule);
double RowImaginary(int scene, int row);

// The 600 x 600 counts of a scene, row-major, kept once worked out: by the
// product rule, read from the file of every scene's counts that the build
// wrote with WriteSceneCounts, where there is one; otherwise computed, once
// per process, on all processors.
const std::vector<uint32_t>& SceneCounts(int scene, RealParts rule);

// Computes the counts of every scene by the product rule and writes them to
// `path`, scene after scene, as 32-bit words in this processor's byte order
// (by way of a file beside it, renamed when whole); false if it cannot.
bool WriteSceneCounts(const char* path);

}  // namespace orv::reference
