/*
 * Writes progress texts to a stream at a limited rate. Update and Step remember the latest text
 * and pass it to Write, Update only for the first text or once the interval has gone by. onScreen_
 * records whether a terminal line has to be cleared before anything else is printed; Note and
 * Finish rely on it.
 */
#include "cli/report/progress.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli/host/standard_streams.h"

namespace orv::cli {
namespace {

// Back to the start of the line and clear it (ECMA-48 "erase in line").
constexpr const char* ClearLine = "\r\033[2K";

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, bool terminal, ProgressClock clock)
    : out_(out), terminal_(terminal), clock_(std::move(clock)) {}

void ProgressLine::Update(const std::string& text) {
  last_ = text;
  const auto now = clock_();
  const auto interval = terminal_ ? std::chrono::steady_clock::duration(TerminalInterval)
                                  : std::chrono::steady_clock::duration(PlainInterval);
  // A text held back here is not written later by itself; it waits in last_ for a Note on a
  // terminal.
  if (written_ && now - lastWrite_ < interval) return;
  lastWrite_ = now;
  written_ = true;
  Write(text);
}

void ProgressLine::Step(const std::string& text) {
  last_ = text;
  lastWrite_ = clock_();
  written_ = true;
  Write(text);
}

void ProgressLine::Note(const std::string& line) {
  if (terminal_ && onScreen_) out_ << ClearLine;
  out_ << line << '\n';
  onScreen_ = false;
  if (terminal_ && !last_.empty()) Write(last_);
  out_.flush();
}

void ProgressLine::Finish() {
  if (terminal_ && onScreen_) out_ << ClearLine;
  onScreen_ = false;
  out_.flush();
}

void ProgressLine::Write(const std::string& text) {
  if (terminal_) {
    out_ << ClearLine << text;
    onScreen_ = true;
  } else {
    out_ << text << '\n';
  }
  out_.flush();
}

bool StderrIsTerminal() {
  const char* term = std::getenv("TERM");
  return StandardErrorIsTerminal() && !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

}  // namespace orv::cli
