// The kernels of x86-64 where the wide kernels are built
// (kernels/kernel_bindings.h): the portable kernel last, after every kernel
// of the processor's own.
#pragma once

#include <array>
#include <type_traits>

#include "kernels/avx2_kernel.h"
#include "kernels/avx512_kernel.h"
#include "kernels/kernel_choice.h"
#include "kernels/pair_kernel.h"
#include "kernels/portable_kernel.h"
#include "kernels/six_lane_beside_avx.h"

namespace orv {

template <class Make>
constexpr auto EveryKernelBinding(Make make) {
  return std::array{
      make(std::type_identity<Avx512WorkerBinding>{}, KernelId::Avx512),
      make(std::type_identity<Avx2WorkerBinding>{}, KernelId::Avx2),
      make(std::type_identity<SixLaneBesideAvxWorkerBinding>{}, KernelId::SixLane),
      make(std::type_identity<PairWorkerBinding>{}, KernelId::Pair),
      make(std::type_identity<PortableWorkerBinding>{}, KernelId::Portable),
  };
}

}  // namespace orv
