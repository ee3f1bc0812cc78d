// Ending the benchmark's process.
#pragma once

namespace orv {

// Ends the process at once with the given exit code.
[[noreturn]] void ExitProcessWith(int code);

}  // namespace orv
