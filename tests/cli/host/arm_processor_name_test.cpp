// The name of a 64-bit ARM processor made from its MIDR: the register as
// sysfs shows it, /proc/cpuinfo as Linux writes it on ARM machines (and on
// an x86 one, which names no ARM part), and the names of the parts by Arm's,
// Apple's and Ampere's part numbers; unknown parts by their codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/host/arm_processor_name.h"

namespace orv::cli {
namespace {

TEST(ArmProcessorName, FromTheRegisterAsSysfsShowsIt) {
  struct Case {
    const char* text;
    std::optional<ArmMidr> midr;
    const char* name;  // for a MIDR read
  };
  const Case cases[] = {
      // Implementer, variant, architecture 0xf, part, revision.
      {"0x00000000413fd0c1\n", ArmMidr{0x41, 0xd0c}, "Arm Neoverse N1"},  // r3p1, as in Graviton2, Ampere Altra
      {"0x00000000410fd490\n", ArmMidr{0x41, 0xd49}, "Arm Neoverse N2"},
      {"0x00000000411fd401\n", ArmMidr{0x41, 0xd40}, "Arm Neoverse V1"},  // Graviton3
      {"0x00000000410fd4f0\n", ArmMidr{0x41, 0xd4f}, "Arm Neoverse V2"},  // Graviton4, Grace
      {"0x00000000410fd034\n", ArmMidr{0x41, 0xd03}, "Arm Cortex-A53"},
      {"0x00000000412fd050\n", ArmMidr{0x41, 0xd05}, "Arm Cortex-A55"},
      {"0x00000000410fd083\n", ArmMidr{0x41, 0xd08}, "Arm Cortex-A72"},  // Raspberry Pi 4
      {"0x00000000414fd0b1\n", ArmMidr{0x41, 0xd0b}, "Arm Cortex-A76"},  // Raspberry Pi 5
      {"0x00000000411fd440\n", ArmMidr{0x41, 0xd44}, "Arm Cortex-X1"},
      {"0x00000000611f0221\n", ArmMidr{0x61, 0x022}, "Apple M1 Icestorm"},
      {"0x00000000611f0231\n", ArmMidr{0x61, 0x023}, "Apple M1 Firestorm"},
      {"0x00000000c00fac30\n", ArmMidr{0xc0, 0xac3}, "Ampere AmpereOne"},
      // Without leading zeros, in capitals, without the newline.
      {"0x413FD0C1", ArmMidr{0x41, 0xd0c}, "Arm Neoverse N1"},
      // A part of a known implementer that the table does not hold; an
      // implementer it does not know (qemu's "max" processor, implementer 0).
      {"0x00000000410fd990\n", ArmMidr{0x41, 0xd99}, "Arm part 0xd99"},
      {"0x00000000000f0510\n", ArmMidr{0x00, 0x051}, "implementer 0x00 part 0x051"},
      {"0x00000000510f8040\n", ArmMidr{0x51, 0x804}, "Qualcomm part 0x804"},
      // Not a register: nothing, never a guess.
      {"", std::nullopt, nullptr},
      {"0x", std::nullopt, nullptr},
      {"413fd0c1\n", std::nullopt, nullptr},
      {"0x413fd0g1\n", std::nullopt, nullptr},
      {"0x413f d0c1\n", std::nullopt, nullptr},
      {"0x1000000000000000000000\n", std::nullopt, nullptr},  // more than 64 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    const std::optional<ArmMidr> midr = MidrFromRegister(c.text);
    EXPECT_EQ(midr, c.midr);
    if (midr && c.name) {
      EXPECT_EQ(ArmProcessorName(*midr), c.name);
    }
  }
}

// Two processors of an AWS Graviton2 (Neoverse N1), as Linux lists them.
constexpr const char* Graviton2 =
    "processor\t: 0\n"
    "BogoMIPS\t: 243.75\n"
    "Features\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics fphp asimdhp cpuid asimdrdm lrcpc dcpop "
    "asimddp ssbs\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x3\n"
    "CPU part\t: 0xd0c\n"
    "CPU revision\t: 1\n"
    "\n"
    "processor\t: 1\n"
    "BogoMIPS\t: 243.75\n"
    "Features\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics fphp asimdhp cpuid asimdrdm lrcpc dcpop "
    "asimddp ssbs\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x3\n"
    "CPU part\t: 0xd0c\n"
    "CPU revision\t: 1\n"
    "\n";

// A Raspberry Pi 4: the board's lines after the processors'.
constexpr const char* RaspberryPi4 =
    "processor\t: 0\n"
    "BogoMIPS\t: 108.00\n"
    "Features\t: fp asimd evtstrm crc32 cpuid\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x0\n"
    "CPU part\t: 0xd08\n"
    "CPU revision\t: 3\n"
    "\n"
    "Hardware\t: BCM2835\n"
    "Revision\t: c03114\n"
    "Serial\t\t: 100000002a5b3c4d\n"
    "Model\t\t: Raspberry Pi 4 Model B Rev 1.4\n";

// A big.LITTLE board (Cortex-A55 and Cortex-A76 cores), one of each kind
// shown, the little cores first as Linux numbers them.
constexpr const char* BigLittle =
    "processor\t: 0\nCPU implementer\t: 0x41\nCPU variant\t: 0x2\nCPU part\t: 0xd05\nCPU revision\t: 0\n\n"
    "processor\t: 1\nCPU implementer\t: 0x41\nCPU variant\t: 0x2\nCPU part\t: 0xd05\nCPU revision\t: 0\n\n"
    "processor\t: 4\nCPU implementer\t: 0x41\nCPU variant\t: 0x4\nCPU part\t: 0xd0b\nCPU revision\t: 0\n\n"
    "processor\t: 5\nCPU implementer\t: 0x41\nCPU variant\t: 0x4\nCPU part\t: 0xd0b\nCPU revision\t: 0\n\n";

// An Apple M1 under Linux: efficiency cores, then performance cores.
constexpr const char* AppleM1 =
    "processor\t: 0\nCPU implementer\t: 0x61\nCPU architecture: 8\nCPU variant\t: 0x1\nCPU part\t: 0x022\n"
    "CPU revision\t: 1\n\n"
    "processor\t: 4\nCPU implementer\t: 0x61\nCPU architecture: 8\nCPU variant\t: 0x1\nCPU part\t: 0x023\n"
    "CPU revision\t: 1\n\n";

// An x86 machine's: no ARM fields at all.
constexpr const char* X86 =
    "processor\t: 0\n"
    "vendor_id\t: AuthenticAMD\n"
    "cpu family\t: 26\n"
    "model\t\t: 2\n"
    "model name\t: AMD EPYC Processor\n"
    "flags\t\t: fpu vme de pse tsc msr pae mce cx8 apic sep\n\n";

TEST(ArmProcessorName, FromProcCpuinfo) {
  struct Case {
    const char* what;
    std::string cpuinfo;
    std::vector<ArmMidr> midrs;
    const char* name;
  };
  const Case cases[] = {
      {"Graviton2", Graviton2, {{0x41, 0xd0c}, {0x41, 0xd0c}}, "Arm Neoverse N1"},
      {"Raspberry Pi 4", RaspberryPi4, {{0x41, 0xd08}}, "Arm Cortex-A72"},
      {"big.LITTLE: each kind once, in order", BigLittle,
       {{0x41, 0xd05}, {0x41, 0xd05}, {0x41, 0xd0b}, {0x41, 0xd0b}}, "Arm Cortex-A55 + Arm Cortex-A76"},
      {"Apple M1", AppleM1, {{0x61, 0x022}, {0x61, 0x023}}, "Apple M1 Icestorm + Apple M1 Firestorm"},
      {"x86: no ARM processor named", X86, {}, "unknown processor"},
      {"empty", "", {}, "unknown processor"},
      // A processor with an implementer and no part is left out, the others kept.
      {"one processor without its part",
       "processor\t: 0\nCPU implementer\t: 0x41\n\nprocessor\t: 1\nCPU implementer\t: 0x41\nCPU part\t: 0xd40\n",
       {{0x41, 0xd40}}, "Arm Neoverse V1"},
      // A field that is no number is no field.
      {"part not a number", "processor\t: 0\nCPU implementer\t: 0x41\nCPU part\t: unknown\n", {}, "unknown processor"},
      // No "processor" line before the fields (one processor), the last line unended.
      {"fields alone", "CPU implementer\t: 0xc0\nCPU part\t: 0xac3", {{0xc0, 0xac3}}, "Ampere AmpereOne"},
      {"unknown part, unknown implementer",
       "processor\t: 0\nCPU implementer\t: 0x00\nCPU part\t: 0x051\n", {{0x00, 0x051}}, "implementer 0x00 part 0x051"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ArmMidr> midrs = MidrsFromCpuinfo(c.cpuinfo);
    EXPECT_EQ(midrs, c.midrs);
    EXPECT_EQ(ArmProcessorsName(midrs), c.name);
  }
}

}  // namespace
}  // namespace orv::cli
