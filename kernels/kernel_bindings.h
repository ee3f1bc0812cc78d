// Every row kernel built for this processor's architecture, by its id beside
// the binding that puts it into a row worker (core/row_worker.h): the one
// list of kernels that orvmark-render and orvmark build their workers from,
// each its own kind (the tool records every row, orvmark times and checks
// them). A kernel is one line in its architecture's list and one entry of
// facts in kernel_choice.cpp.
//
// Each architecture's list is a file of its own, for the kernels the build
// makes there; the build names it once (ORVMARK_KERNEL_BINDINGS, set by
// kernels/CMakeLists.txt for whatever links the kernel choice):
//   kernel_bindings_x86_64.h   x86-64 with the wide kernels: avx512, avx2, six-lane, pair, portable
//   kernel_bindings_x86.h      x86 without them (32-bit): six-lane, pair, portable
//   kernel_bindings_aarch64.h  64-bit ARM: sve, neon, portable
//   kernel_bindings_other.h    every other processor: portable
// Each defines EveryKernelBinding(make): one entry per kernel, widest first,
// make(std::type_identity<Binding>{}, id) for each, as a std::array of
// whatever make returns.
#pragma once

#include <array>
#include <type_traits>

#include "kernels/kernel_choice.h"

#ifndef ORVMARK_KERNEL_BINDINGS
#error "ORVMARK_KERNEL_BINDINGS names this build's list of kernels: link orvmark_kernel_choice"
#endif
#include ORVMARK_KERNEL_BINDINGS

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
