// A file read whole, with the reason when it cannot be.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace orv::cli {

// The most a file read whole may hold: far more than any result, and a
// limit to what a device with no end (/dev/zero) is read for.
inline constexpr size_t LargestInputFile = 16 * 1024 * 1024;

// The bytes of the file at path; nothing, with the reason in error ("No such
// file or directory", "Is a directory", "larger than 16 MiB"), when it
// cannot be read whole. A FIFO (or a pipe, <(...) of a shell) is read until
// its writer closes it; one that nothing has open to write is not waited
// for: it is refused as holding nothing.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);

}  // namespace orv::cli
