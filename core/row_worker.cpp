/*
 * Defines the shared run, its frame target null until a program sets it.
 */
#include "core/row_worker.h"

namespace orv {

RunState ProgramRun = {0, 0, 0, {nullptr, 0}};

}  // namespace orv
