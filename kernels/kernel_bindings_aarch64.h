// The kernels of 64-bit ARM (kernels/kernel_bindings.h): the portable kernel
// last, after every kernel of the processor's own.
#pragma once

#include <array>
#include <type_traits>

#include "kernels/kernel_choice.h"
#include "kernels/neon_kernel.h"
#include "kernels/portable_kernel.h"
#include "kernels/sve_kernel.h"

namespace orv {

template <class Make>
constexpr auto EveryKernelBinding(Make make) {
  return std::array{
      make(std::type_identity<SveWorkerBinding>{}, KernelId::Sve),
      make(std::type_identity<NeonWorkerBinding>{}, KernelId::Neon),
      make(std::type_identity<PortableWorkerBinding>{}, KernelId::Portable),
  };
}

}  // namespace orv
