// What the wide kernels' benchmark runs in translation units of their own,
// each compiled for its instruction set like the kernel (avx2_lanes.cpp,
// avx512_lanes.cpp); call a set's functions only where the processor has it.
#pragma once

#include <cstdint>

namespace orv::wide_bench {

// The steady state of the kernel's step: its operations on `vectors`
// independent vectors of points that never escape, every m tested, for
// `steps` steps and no refill. Returns the pixel-iterations done.
// vectors: 2, 4, 6 or 8.
uint64_t Avx2SteadyState(int vectors, int32_t steps, double doubling);
uint64_t Avx512SteadyState(int vectors, int32_t steps, double doubling);

// The AVX-512 kernel's step on eight vectors of never-escaping points for
// `steps` steps, with a branch per vector and step as the kernel's refill
// branch, on a value of the step before: never taken, or taken at random one
// time in 64 (about as often as the refill branch in a pass), doing nothing
// but count or also putting one new point into the vector as a refill does
// (a masked expand from the table of cx, with the table in memory as its
// operand or first loaded into a register, into the lane state the next
// step reads). Returns
// the pixel-iterations done (0 if a point escaped) and leaves in *takenCount
// how often the branch was taken.
enum class PlantedBranch { NeverTaken, TakenEmpty, TakenWithRefill, TakenWithRegisterRefill };
uint64_t Avx512PlantedBranchSteps(int32_t steps, double doubling, PlantedBranch branch, uint64_t* takenCount);

// The row algorithm of kernels/refilled_lanes_x86.h on AVX2 lanes (the AVX2
// kernel's, in C++ instead of its assembly) with `vectors` vectors in
// flight: how many pay. The kernel has 6. (The AVX-512 kernel takes its
// count itself: Avx512KernelWith.)
void Avx2RowWith(int vectors, double x0, double pixelStep, double doubling, double cy, uint32_t* rowBuffer);

}  // namespace orv::wide_bench
