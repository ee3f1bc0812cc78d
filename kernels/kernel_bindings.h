// Every row kernel built for this processor's architecture, by its id beside
// the binding that puts it into a row worker (core/row_worker.h): the one
// list of kernels that orvmark-render and orvmark build their workers from,
// each its own kind (the tool records every row, orvmark times and checks
// them). A kernel is one line in its architecture's list and one entry of
// facts in kernel_choice.cpp.
//
// Each architecture's list is a file of its own, chosen here once, for the
// processor the compiler builds for:
//   kernel_bindings_x86.h      x86-64: avx512, avx2, six-lane, pair, portable
//   kernel_bindings_aarch64.h  64-bit ARM
//   kernel_bindings_other.h    every other processor: portable
// Each defines EveryKernelBinding(make): one entry per kernel, widest first,
// make(std::type_identity<Binding>{}, id) for each, as a std::array of
// whatever make returns.
#pragma once

#include <array>
#include <type_traits>

#include "kernels/kernel_choice.h"

#if defined(__x86_64__)
#include "kernels/kernel_bindings_x86.h"
#elif defined(__aarch64__)
#include "kernels/kernel_bindings_aarch64.h"
#else
#include "kernels/kernel_bindings_other.h"
#endif

namespace orv {

namespace kernel_bindings_detail {
// Each kernel of the list once, the portable kernel among them.
constexpr bool EachKernelBoundOnce() {
  constexpr auto bound = EveryKernelBinding([](auto, KernelId id) { return id; });
  bool portable = false;
  for (size_t i = 0; i < bound.size(); ++i) {
    portable = portable || bound[i] == KernelId::Portable;
    for (size_t j = 0; j < i; ++j) {
      if (bound[i] == bound[j]) return false;
    }
  }
  return portable;
}
}  // namespace kernel_bindings_detail

static_assert(kernel_bindings_detail::EachKernelBoundOnce(), "every kernel of the list bound once, portable among them");

}  // namespace orv
