// The name of a 64-bit ARM processor, which has no brand string: built from
// its Main ID Register (MIDR_EL1), the implementer and the part number, with
// a small table of the common parts. A part the table does not hold is shown
// by its codes in hexadecimal, never guessed. Plain text in, text out: the
// files are read in processor_aarch64.cpp, so this is built and tested
// on every processor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cli {

// The fields of a MIDR that name a processor.
struct ArmMidr {
  uint32_t implementer;  // bits 31..24: 0x41 Arm, 0x61 Apple, 0xc0 Ampere, ...
  uint32_t part;         // bits 15..4: the part number of that implementer

  bool operator==(const ArmMidr&) const = default;
};

// The MIDR as Linux shows it in /sys/devices/system/cpu/cpuN/regs/identification/midr_el1
// ("0x00000000413fd0c1"); nothing for text that is not one hexadecimal number.
std::optional<ArmMidr> MidrFromRegister(std::string_view text);

// The MIDR of every processor of /proc/cpuinfo, in its order, from each one's
// "CPU implementer" and "CPU part" lines; a processor without both is left
// out (an x86 /proc/cpuinfo gives none).
std::vector<ArmMidr> MidrsFromCpuinfo(std::string_view text);

// "Arm Neoverse N1" for a part of the table; "Arm part 0xd99" for an
// implementer the table knows and a part it does not; "implementer 0x00 part
// 0x051" for neither.
std::string ArmProcessorName(const ArmMidr& midr);

// The name of a machine of these processors: each kind once, in the order of
// first appearance, joined by " + " ("Arm Cortex-A55 + Arm Cortex-A76" for a
// big.LITTLE machine); "unknown processor" for none.
std::string ArmProcessorsName(const std::vector<ArmMidr>& midrs);

}  // namespace orv::cli
