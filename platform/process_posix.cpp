// Ending the process on POSIX: standard output is flushed and the process
// exits through the C library, so that the exit code is the one given.
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

namespace orv {

void ExitProcessWith(int code) {
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace orv
