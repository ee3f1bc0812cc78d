// What a 64-bit ARM processor says of itself. Its name
// (cli/host/arm_processor_name.h), from the first of these that gives one:
// the MIDR of each processor in sysfs, the "CPU implementer" and "CPU part"
// lines of /proc/cpuinfo, and the MIDR as the kernel (or qemu-user) answers
// an MRS of it where AT_HWCAP has HWCAP_CPUID; "unknown processor"
// otherwise. Its identity: nothing is asked here (no vendor string, family
// or model as x86 has them; the implementer and part are in the name), so
// every field is absent. Its kind of core: not asked (an ARM machine's kinds
// are its parts and capacities in /sys, core_kinds_files.h).
#include <sys/auxv.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/host/arm_processor_name.h"
#include "cli/host/processor.h"

namespace orv::cli {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<ArmMidr> MidrsFromSysfs() {
  std::vector<ArmMidr> found;
  for (int cpu = 0;; ++cpu) {
    const std::string text =
        FileText("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/regs/identification/midr_el1");
    const std::optional<ArmMidr> midr = MidrFromRegister(text);
    if (!midr) return found;
    found.push_back(*midr);
  }
}

std::vector<ArmMidr> MidrOfThisProcessor() {
  if ((getauxval(AT_HWCAP) & HWCAP_CPUID) == 0) return {};
  uint64_t value = 0;
  // MIDR_EL1, read from user space: the kernel traps and answers it.
  asm volatile("mrs %0, midr_el1" : "=r"(value));
  return {ArmMidr{static_cast<uint32_t>(value >> 24 & 0xff), static_cast<uint32_t>(value >> 4 & 0xfff)}};
}

}  // namespace

std::string ProcessorBrand() {
  std::vector<ArmMidr> midrs = MidrsFromSysfs();
  if (midrs.empty()) midrs = MidrsFromCpuinfo(FileText("/proc/cpuinfo"));
  if (midrs.empty()) midrs = MidrOfThisProcessor();
  return ArmProcessorsName(midrs);
}

ProcessorIdentity ReadProcessorIdentity() { return {}; }

bool ProcessorIsHybrid() { return false; }

std::optional<std::string> CoreTypeOfThisProcessor() { return std::nullopt; }

}  // namespace orv::cli
