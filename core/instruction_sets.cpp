/*
 * Keeps the processor's answer for the whole process, so that it is asked once.
 */
#include "core/instruction_sets.h"

namespace orv {
namespace {

// Not atomic: two threads must not make the first call together.
bool Initialised = false;

}  // namespace

InstructionSets ProcessorInstructionSets = {};

void InitInstructionSets() {
  if (Initialised) return;
  ProcessorInstructionSets = DetectInstructionSets();
  Initialised = true;
}

}  // namespace orv
