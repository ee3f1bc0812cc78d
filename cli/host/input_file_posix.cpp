/*
 * Reads a file to its end into memory, retrying the open and the reads when a signal interrupts
 * them, and reports a failure as text in error with an empty result.
 */
#include "cli/host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orv::cli {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
  // Opened without waiting, which a FIFO would do until something opens it
  // to write; then read as any file, waiting for what its writer sends.
  int descriptor;
  do {
    descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  struct stat status {};
  const int flags = fcntl(descriptor, F_GETFL);
  // With O_NONBLOCK left on, reading a FIFO whose writer has sent nothing yet would fail with
  // EAGAIN instead of waiting.
  if (fstat(descriptor, &status) != 0 || flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    // Taken before close, which may change errno.
    error = std::strerror(errno);
    close(descriptor);
    return std::nullopt;
  }
  const bool fifo = S_ISFIFO(status.st_mode);
  std::string bytes;
  char block[65536];
  for (;;) {
    const ssize_t n = read(descriptor, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      close(descriptor);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(block, static_cast<size_t>(n));
    // Checked after each block, so exactly 16 MiB passes and memory exceeds the limit by one block
    // at most.
    if (bytes.size() > LargestInputFile) {
      error = "larger than " + std::to_string(LargestInputFile / (1024 * 1024)) + " MiB";
      close(descriptor);
      return std::nullopt;
    }
  }
  close(descriptor);
  if (fifo && bytes.empty()) {
    error = "a FIFO with nothing written to it (no program had it open to write)";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace orv::cli
