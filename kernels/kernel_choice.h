// The row kernels by name, which of them this processor can run, and which
// one a run takes when none is named. Only the choice lives here; each
// kernel's code is in its own files, the vector ones compiled for their own
// instruction sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/instruction_sets.h"

namespace orv {

enum class KernelId { Pair, SixLane, Avx2, Avx512, Neon, Sve, Portable };

// Every kernel, each architecture's widest first, then the portable kernel,
// which runs on every processor.
inline constexpr KernelId AllKernels[] = {KernelId::Avx512, KernelId::Avx2, KernelId::SixLane, KernelId::Pair,
                                          KernelId::Sve,    KernelId::Neon, KernelId::Portable};

struct KernelFacts {
  KernelId id;
  std::string_view name;      // as on a command line: "pair", "six-lane", "avx2", "avx512", "neon", ...
  std::string_view unit;      // what it computes with, for people: "x87", "SSE2", ...
  Architecture architecture;  // the processors it is for; Other: every processor (portable C++)
  int doublesPerVector;       // 1 for the scalar units; 0 for SVE, whose length is the processor's
  // The sum of each scene's counts, scenes 0..7, which the kernel's way of forming a row's
  // real parts settles: PixelStep * column + x0 for every column, or (six-lane) columns 0..5 by
  // additions and the rest so.
  const uint32_t* sceneSums;
  uint32_t passTotal;         // the sum of every count of one pass of the eight scenes
};

const KernelFacts& FactsOf(KernelId kernel);

// The kernel of that name, if there is one.
std::optional<KernelId> KernelNamed(std::string_view name);

// Whether this processor and its operating system can run the kernel.
bool KernelRuns(KernelId kernel, const InstructionSets& sets);

// For a kernel of another architecture than the processor's, why the processor
// cannot run it: "it is not an x86-64 processor", "it is not a 64-bit ARM
// processor". Nothing for a kernel of its own architecture or the portable one.
std::optional<std::string_view> ForeignArchitecture(KernelId kernel, const InstructionSets& sets);

// The doubles in one of the kernel's vectors on this processor: the facts'
// figure, or for SVE the process's vector length (0 where SVE is missing).
int DoublesPerVector(KernelId kernel, const InstructionSets& sets);

// What the kernel computes with on this processor, as results record it:
// the facts' unit ("AVX2", "x87"), and for SVE with the process's vector
// length ("SVE, 256-bit"; "SVE" alone where SVE is missing).
std::string InstructionSetText(KernelId kernel, const InstructionSets& sets);

// The widest kernel this processor can run (Facts lists them widest first).
KernelId WidestKernel(const InstructionSets& sets);

}  // namespace orv
