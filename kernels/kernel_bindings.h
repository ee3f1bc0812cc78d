// Every row kernel by its id beside the binding that puts it into a row
// worker (core/row_worker.h): the one list of kernels that orvmark-render and
// orvmark build their workers from, each its own kind (the tool records every
// row, orvmark times and checks them). A kernel is one line here and one
// entry of facts in kernel_choice.cpp. For x86-64, where the wide kernels are
// built.
#pragma once

#include <array>
#include <type_traits>

#include "kernels/avx2_kernel.h"
#include "kernels/avx512_kernel.h"
#include "kernels/kernel_choice.h"
#include "kernels/pair_kernel.h"
#include "kernels/six_lane_kernel.h"

namespace orv {

// One entry per kernel, widest first: make(std::type_identity<Binding>{}, id)
// for each, as a std::array of whatever make returns.
template <class Make>
constexpr auto EveryKernelBinding(Make make) {
  return std::array{
      make(std::type_identity<Avx512WorkerBinding>{}, KernelId::Avx512),
      make(std::type_identity<Avx2WorkerBinding>{}, KernelId::Avx2),
      make(std::type_identity<SixLaneWorkerBinding>{}, KernelId::SixLane),
      make(std::type_identity<PairWorkerBinding>{}, KernelId::Pair),
  };
}

namespace kernel_bindings_detail {
constexpr bool EveryKernelBound() {
  constexpr auto bound = EveryKernelBinding([](auto, KernelId id) { return id; });
  for (const KernelId kernel : AllKernels) {
    bool found = false;
    for (const KernelId id : bound) found = found || id == kernel;
    if (!found) return false;
  }
  return bound.size() == std::size(AllKernels);
}
}  // namespace kernel_bindings_detail

static_assert(kernel_bindings_detail::EveryKernelBound(), "every KernelId has its binding, once");

}  // namespace orv
