// The vector kernels of 64-bit ARM (NEON, SVE) held to the suites of
// wide_kernel_suite.h, the SVE kernel at whatever vector length the
// processor (or the emulator) has; and the vector length itself where the
// test is told which one it runs at. A kernel the processor lacks is
// skipped, with the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernels/neon_kernel.h"
#include "kernels/sve_kernel.h"
#include "tests/kernels/wide_kernel_suite.h"

namespace orv {

// The kernels under test, by their bindings and their names in kernel_choice.
// Under an emulator a pass takes long: one scene stands for all in the test
// of one worker, scene 5, where nearly every step retires a lane.
struct NeonCase {
  using Binding = NeonWorkerBinding;
  static constexpr KernelId Id = KernelId::Neon;
  static constexpr int OneWorkerScenes[] = {5};
  static constexpr int FewestVectors = 1;
  static constexpr int MostVectors = 8;
  static void RowsWith(int vectors, const WideConstants& constants, const RowLoop& loop) {
    NeonRowsWith(vectors, constants, loop);
  }
};
struct SveCase {
  using Binding = SveWorkerBinding;
  static constexpr KernelId Id = KernelId::Sve;
  static constexpr int OneWorkerScenes[] = {5};
  static constexpr int FewestVectors = 1;
  static constexpr int MostVectors = 8;
  static void RowsWith(int vectors, const WideConstants& constants, const RowLoop& loop) {
    SveRowsWith(vectors, constants, loop);
  }
};
static_assert(RowLoopBinding<NeonWorkerBinding> && RowLoopBinding<SveWorkerBinding>);

namespace {

using ArmKernels = testing::Types<NeonCase, SveCase>;
INSTANTIATE_TYPED_TEST_SUITE_P(WideKernel, WideKernel, ArmKernels);
INSTANTIATE_TYPED_TEST_SUITE_P(WorkerRows, WorkerRows, ArmKernels);
INSTANTIATE_TYPED_TEST_SUITE_P(RowLoopOrder, RowLoopOrder, ArmKernels);

TEST(SveVectorLength, IsTheOneTheTestIsToldItRunsAt) {
  // The tests run the kernels on several processors under qemu: -cpu
  // max,sve-default-vector-length=... for SVE at each length, and a processor
  // without SVE (-cpu cortex-a72). Each run says in ORVMARK_SVE_BITS which
  // length it asked for, or "none", so that a run that did not get it fails
  // here instead of testing one processor several times.
  const char* asked = std::getenv("ORVMARK_SVE_BITS");
  if (asked == nullptr) GTEST_SKIP() << "ORVMARK_SVE_BITS is not set: no vector length asked for";
  InitInstructionSets();
  if (std::string(asked) == "none") {
    EXPECT_FALSE(KernelRuns(KernelId::Sve, ProcessorInstructionSets));
    EXPECT_EQ(WidestKernel(ProcessorInstructionSets), KernelId::Neon);
    return;
  }
  ASSERT_TRUE(KernelRuns(KernelId::Sve, ProcessorInstructionSets)) << "SVE asked for at " << asked << " bits";
  EXPECT_EQ(std::to_string(SveLanesAVector() * 64), std::string(asked));
  EXPECT_EQ(WidestKernel(ProcessorInstructionSets), KernelId::Sve);
}

}  // namespace
}  // namespace orv
