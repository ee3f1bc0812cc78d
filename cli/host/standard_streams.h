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

// A write to a pipe whose reader is gone fails with EPIPE instead of ending
// the process with SIGPIPE, so that its pending files are removed and it
// says why it ends.
void IgnoreBrokenPipes();

// Has std::cout write descriptor 1 itself, keeping the reason of its first
// failed write. Call first thing in main, before anything is written.
void KeepStandardOutputErrors();

// Flushes std::cout; the reason ("No space left on device", "Broken pipe")
// when anything written to it so far could not be written, else nothing.
std::optional<std::string> StandardOutputError();

}  // namespace orv::cli
