// The wide vector kernels of x86-64 (AVX2, AVX-512) held to the suites of
// wide_kernel_suite.h, the plain row algorithm of kernels/refilled_lanes_x86.h
// on AVX2 lanes, and the ARM kernels' row loop
// (kernels/refilled_lanes_aarch64.h) with scalar steps; and what x86 asks of its kernels besides:
// the upper halves of the vector registers cleared on return. A kernel the
// processor lacks is skipped, with the reason.
#include <gtest/gtest.h>

#include "kernels/avx2_kernel.h"
#include "kernels/avx512_kernel.h"
#include "tests/kernels/refilled_lanes_on_avx2.h"
#include "tests/kernels/refilled_rows_on_scalar.h"
#include "tests/kernels/wide_kernel_suite.h"

namespace orv {

// The kernels under test, by their bindings and their names in kernel_choice.
struct Avx2Case {
  using Binding = Avx2WorkerBinding;
  static constexpr KernelId Id = KernelId::Avx2;
  static constexpr int OneWorkerScenes[] = {0, 1, 2, 3, 4, 5, 6, 7};
  static constexpr int FewestVectors = 6;  // the kernel's own count only
  static constexpr int MostVectors = 6;
  static void RowsWith(int, const WideConstants& constants, const RowLoop& loop) { Avx2Rows(constants, loop); }
};
struct Avx512Case {
  using Binding = Avx512WorkerBinding;
  static constexpr KernelId Id = KernelId::Avx512;
  static constexpr int OneWorkerScenes[] = {0, 1, 2, 3, 4, 5, 6, 7};
  static constexpr int FewestVectors = 1;
  static constexpr int MostVectors = 8;
  static void RowsWith(int vectors, const WideConstants& constants, const RowLoop& loop) {
    Avx512RowsWith(vectors, constants, loop);
  }
};
// The plain row algorithm on AVX2 lanes, runs where AVX2 does.
struct RefilledLanesOnAvx2Case {
  using Binding = RefilledLanesOnAvx2Binding;
  static constexpr KernelId Id = KernelId::Avx2;
};
// The ARM kernels' row loop with scalar steps, on every processor (under the
// portable kernel's id, which runs everywhere and has the same counts).
struct RefilledRowsOnScalarCase {
  using Binding = RefilledRowsOnScalarBinding;
  static constexpr KernelId Id = KernelId::Portable;
  static constexpr int OneWorkerScenes[] = {5, 7};  // the most lanes retired, the most at the limit
  static constexpr int FewestVectors = 1;  // lanes, here
  static constexpr int MostVectors = 16;
  static void RowsWith(int lanes, const WideConstants& constants, const RowLoop& loop) {
    RefilledRowsOnScalar(lanes, constants, loop);
  }
};
static_assert(RowKernelBinding<Avx2WorkerBinding> && RowKernelBinding<Avx512WorkerBinding>);

namespace {

using WideKernels = testing::Types<Avx2Case, Avx512Case, RefilledLanesOnAvx2Case>;
using WorkerKernels = testing::Types<Avx2Case, Avx512Case>;
INSTANTIATE_TYPED_TEST_SUITE_P(WideKernel, WideKernel, WideKernels);
INSTANTIATE_TYPED_TEST_SUITE_P(WorkerRows, WorkerRows, WorkerKernels);
INSTANTIATE_TYPED_TEST_SUITE_P(RowLoopOrder, RowLoopOrder, WorkerKernels);
using ScalarRowLoop = testing::Types<RefilledRowsOnScalarCase>;
INSTANTIATE_TYPED_TEST_SUITE_P(RefilledRows, WideKernel, ScalarRowLoop);
INSTANTIATE_TYPED_TEST_SUITE_P(RefilledRows, WorkerRows, ScalarRowLoop);
INSTANTIATE_TYPED_TEST_SUITE_P(RefilledRows, RowLoopOrder, ScalarRowLoop);

template <class Kernel>
class WideKernelOnX86 : public WideKernel<Kernel> {};
TYPED_TEST_SUITE(WideKernelOnX86, WideKernels);

// Bit 2 of XINUSE (XGETBV with ECX = 1): the upper halves of the ymm
// registers are in use. Read only where CPUID says XGETBV takes ECX = 1.
bool XinuseReadable() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0xD), "c"(1));
  return (a & (1u << 2)) != 0;
}
bool UpperHalvesInUse() {
  uint32_t low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  return (low & (1u << 2)) != 0;
}

TYPED_TEST(WideKernelOnX86, ReturnsWithTheUpperHalvesCleared) {
  if (!XinuseReadable()) GTEST_SKIP() << "this processor does not report which state is in use";
  // Dirty the upper halves ourselves first, then see the kernel clear them.
  __asm__ volatile("vpcmpeqd %%ymm7, %%ymm7, %%ymm7" ::: "xmm7");
  ASSERT_TRUE(UpperHalvesInUse());
  typename TypeParam::Binding::Constants constants;
  TypeParam::Binding::Prepare(constants, -0.5, 1e-9);
  alignas(64) uint32_t buffer[ImageSize];
  for (uint32_t& entry : buffer) entry = IterationLimit;
  TypeParam::Binding::Row(constants, 0.1, buffer);
  EXPECT_FALSE(UpperHalvesInUse());
}

}  // namespace
}  // namespace orv
