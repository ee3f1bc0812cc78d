// What a 64-bit ARM processor runs: AdvSIMD (NEON) always; SVE where the
// kernel's hardware capabilities for this process (getauxval(AT_HWCAP)) say
// so, with the vector length the kernel has given the process (prctl
// PR_SVE_GET_VL), which need not be the longest the processor has. No SVE
// instruction is executed here.
#include <sys/auxv.h>
#include <sys/prctl.h>

#include "core/instruction_sets.h"

namespace orv {

InstructionSets DetectInstructionSets() {
  InstructionSets found = {};
  found.architecture = Architecture::Aarch64;
  found.neon = true;
  if ((getauxval(AT_HWCAP) & HWCAP_SVE) == 0) return found;
  const int vectorLength = prctl(PR_SVE_GET_VL, 0, 0, 0, 0);
  if (vectorLength < 0) return found;
  found.sve = true;
  found.sveVectorBytes = vectorLength & PR_SVE_VL_LEN_MASK;
  return found;
}

}  // namespace orv
