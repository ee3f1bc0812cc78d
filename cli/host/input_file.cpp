/*
 * Reads a file block by block to its end into one string, retrying an open or read that a signal
 * interrupted and closing the descriptor on each way out once it is open.
 */
#include "cli/host/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orv::cli {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
  int descriptor;
  do {
    descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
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
    // Checked after each block, so an endless device is left at most one block past the limit;
    // exactly 16 MiB still passes.
    if (bytes.size() > LargestInputFile) {
      error = "larger than " + std::to_string(LargestInputFile / (1024 * 1024)) + " MiB";
      close(descriptor);
      return std::nullopt;
    }
  }
  close(descriptor);
  return bytes;
}

}  // namespace orv::cli
