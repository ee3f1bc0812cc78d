// A progress line for long runs, written to a stream (stderr): on a terminal
// one line rewritten in place, at most ten times a second; elsewhere (a pipe,
// a log file, a terminal that says it is "dumb") a plain line at once, then
// one at each new step (scaling's next thread count) and every few seconds
// between, so that a log stays readable. Lines of their own (a wrong count
// found) go in between without being overwritten.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace orv::cli {

using ProgressClock = std::function<std::chrono::steady_clock::time_point()>;

class ProgressLine {
 public:
  static constexpr std::chrono::milliseconds TerminalInterval{100};
  static constexpr std::chrono::milliseconds PlainInterval{5000};

  // terminal: whether out is a terminal that understands "\r" and the
  // clear-line sequence.
  ProgressLine(std::ostream& out, bool terminal, ProgressClock clock = std::chrono::steady_clock::now);

  // The current state; written now if the first or if the interval since the
  // last written one has passed, otherwise kept for later.
  void Update(const std::string& text);

  // The first state of a new step: written now, whatever the interval, as
  // a plain line where it is not a terminal.
  void Step(const std::string& text);

  // A line of its own, written at once and kept: on a terminal the progress
  // line is cleared first and drawn again below it.
  void Note(const std::string& line);

  // Ends progress: on a terminal the line is cleared, so what follows starts
  // on an empty line; elsewhere nothing is written.
  void Finish();

 private:
  void Write(const std::string& text);

  std::ostream& out_;
  bool terminal_;
  ProgressClock clock_;
  bool written_ = false;           // a progress line has been written
  bool onScreen_ = false;          // the terminal shows a progress line now
  std::chrono::steady_clock::time_point lastWrite_{};
  std::string last_;               // the most recent text given to Update
};

// Whether the process's standard error is a terminal that takes the
// rewritten line: not where TERM says "dumb" (an editor's shell buffer,
// some continuous-integration logs), which gets plain lines.
bool StderrIsTerminal();

}  // namespace orv::cli
