// The process's standard input, output and error: open from the start, and
// standard output's write errors known.
#pragma once

#include <optional>
#include <string>

namespace orv::cli {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later takes its place (and gets the report).
// On Windows: NUL on every standard handle that is missing, the three
// descriptors in binary mode (the bytes written are Linux's, no "\n" made
// "\r\n"), and the console's output code page UTF-8 while the program runs
// (the earlier one given back when it ends), so that UTF-8 text shows right.
// Call first thing in main.
void OpenStandardDescriptors();

// A write to a pipe whose reader is gone fails with EPIPE instead of ending
// the process with SIGPIPE, so that its pending files are removed and it
// says why it ends.
void IgnoreBrokenPipes();

// Has std::cout write descriptor 1 itself, keeping the reason of its first
// failed write. Call first thing in main, before anything is written.
void KeepStandardOutputErrors();

// Whether standard error is a terminal that takes the progress line's
// escape sequences (on Windows a console, put in its mode for them).
bool StandardErrorIsTerminal();

// Flushes std::cout; the reason ("No space left on device", "Broken pipe")
// when anything written to it so far could not be written, else nothing.
std::optional<std::string> StandardOutputError();

}  // namespace orv::cli
