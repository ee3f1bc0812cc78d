/*
 * On Linux, fills closed standard descriptors, turns SIGPIPE into a write error, and makes the
 * write calls that drain std::cout's buffer, handing back errno for strerror to word.
 */
#include "cli/host/standard_output.h"
#include "cli/host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace orv::cli {

void OpenStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as those below it are open.
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != descriptor) close(opened);
  }
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

size_t WriteSomeToStandardOutput(const char* bytes, size_t size, int& error) {
  for (;;) {
    const ssize_t n = write(1, bytes, size);
    if (n > 0) return static_cast<size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so EIO stands in: the buffer's drain loop ends early only
    // on a nonzero error.
    error = n < 0 ? errno : EIO;
    return 0;
  }
}

std::string StandardOutputReason(int error) { return std::strerror(error); }

}  // namespace orv::cli
