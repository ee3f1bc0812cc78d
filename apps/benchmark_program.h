// The benchmark as both programs run it, from taking the screen to the
// result message. Each program's entry adds only its processor test, if it
// has one, and names its worker and caption.
#pragma once

#include "platform/threads.h"

namespace orv {

// Takes the screen, runs the timed schedule with the given worker body on
// it, and shows the speed under the caption; returns once the message has
// been dismissed.
void RunBenchmark(ThreadBody worker, const char* caption);

}  // namespace orv
