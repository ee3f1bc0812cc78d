// The kernels of a processor the benchmark has no vector kernel for
// (kernels/kernel_bindings.h): the portable kernel alone.
#pragma once

#include <array>
#include <type_traits>

#include "kernels/kernel_choice.h"
#include "kernels/portable_kernel.h"

namespace orv {

template <class Make>
constexpr auto EveryKernelBinding(Make make) {
  return std::array{
      make(std::type_identity<PortableWorkerBinding>{}, KernelId::Portable),
  };
}

}  // namespace orv
