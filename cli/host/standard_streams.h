// The process's standard input, output and error: open from the start, and
// standard output's write errors known.
#pragma once

#include <optional>
#include <string>

namespace orv::cli {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later takes its place (and gets the report).
// Call first thing in main.
void OpenStandardDescriptors();

}  // namespace orv::cli
