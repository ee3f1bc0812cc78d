// The brand string of CPUID leaves 0x80000002 ... 0x80000004.
#include "cli/host/processor_brand.h"

#include <cpuid.h>

#include <cstring>

namespace orv::cli {

std::string ProcessorBrand() {
  constexpr unsigned FirstLeaf = 0x80000002u;
  constexpr unsigned LastLeaf = 0x80000004u;
  // Asking the highest extended leaf first matters, as leaves beyond it hold no brand text; a
  // processor without extended leaves answers 0 and stops here too.
  if (__get_cpuid_max(0x80000000u, nullptr) < LastLeaf) return "unknown processor";
  // Three leaves of 16 bytes fill 48; the extra zero byte ends the text when they fill it all.
  char text[48 + 1] = {};
  for (unsigned leaf = FirstLeaf; leaf <= LastLeaf; ++leaf) {
    unsigned registers[4] = {};
    __cpuid(leaf, registers[0], registers[1], registers[2], registers[3]);
    std::memcpy(text + (leaf - FirstLeaf) * sizeof registers, registers, sizeof registers);
  }
  std::string brand(text);
  const size_t first = brand.find_first_not_of(' ');
  if (first == std::string::npos) return "unknown processor";
  return brand.substr(first, brand.find_last_not_of(' ') - first + 1);
}

}  // namespace orv::cli
