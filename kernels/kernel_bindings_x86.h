// The kernels of an x86 build without the wide ones, 32-bit x86 above all
// (kernels/kernel_bindings.h): the two programs' kernels, the portable
// kernel last.
#pragma once

#include <array>
#include <type_traits>

#include "kernels/kernel_choice.h"
#include "kernels/pair_kernel.h"
#include "kernels/portable_kernel.h"
#include "kernels/six_lane_beside_avx.h"

namespace orv {

template <class Make>
constexpr auto EveryKernelBinding(Make make) {
  return std::array{
      make(std::type_identity<SixLaneBesideAvxWorkerBinding>{}, KernelId::SixLane),
      make(std::type_identity<PairWorkerBinding>{}, KernelId::Pair),
      make(std::type_identity<PortableWorkerBinding>{}, KernelId::Portable),
  };
}

}  // namespace orv
