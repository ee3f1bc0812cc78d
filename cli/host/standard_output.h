// Each OS's part of std::cout's buffer (standard_streams.cpp): one write to
// standard output, and the words for its error.
#pragma once

#include <cstddef>
#include <string>

namespace orv::cli {

// Writes some of the bytes to standard output: how many (1 to size), or 0
// with the reason in error (errno on Linux, a Windows error code).
size_t WriteSomeToStandardOutput(const char* bytes, size_t size, int& error);

// The words for such an error ("Broken pipe", "No space left on device").
std::string StandardOutputReason(int error);

}  // namespace orv::cli
