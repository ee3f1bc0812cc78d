// One scene rendered by WorkerCount fresh workers, as the benchmark run does
// it for every scene of every pass.
#pragma once

#include "platform/threads.h"

namespace orv {

// Creates the workers so that none runs yet, sets ProgramRun.RowCounter,
// binds worker i to logical processor i, lets them all run and waits until
// all have ended.
void RunScene(ThreadBody worker);

}  // namespace orv
