#include "cli/host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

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

namespace {

// std::cout's buffer, written to descriptor 1 with the reason of the first
// write that failed kept (a failed stream writes no more, so later flushes
// cannot tell it).
class StandardOutputBuffer : public std::streambuf {
 public:
  StandardOutputBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const char* at = pbase();
    while (error_ == 0 && at < pptr()) {
      const ssize_t n = write(1, at, static_cast<size_t>(pptr() - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) error_ = n < 0 ? errno : EIO;
      else at += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
  }

  char buffer_[8192];
  int error_ = 0;
};

StandardOutputBuffer& OutputBuffer() {
  // Never destroyed: std::cout may be flushed as the process ends.
  static StandardOutputBuffer* const buffer = new StandardOutputBuffer;
  return *buffer;
}

}  // namespace

void KeepStandardOutputErrors() { std::cout.rdbuf(&OutputBuffer()); }

std::optional<std::string> StandardOutputError() {
  std::cout.flush();
  if (std::cout.rdbuf() == &OutputBuffer()) {
    if (OutputBuffer().Error() == 0) return std::nullopt;
    return std::string(std::strerror(OutputBuffer().Error()));
  }
  if (!std::cout.fail()) return std::nullopt;
  return std::string("the write failed");
}

}  // namespace orv::cli
