// A processor the benchmark has no vector kernel for: nothing to ask, the
// portable kernel runs.
#include "core/instruction_sets.h"

namespace orv {

InstructionSets DetectInstructionSets() {
  InstructionSets found = {};
  found.architecture = Architecture::Other;
  return found;
}

}  // namespace orv
