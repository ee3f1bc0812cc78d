// std::cout's buffer, alike on every OS: written to standard output with
// the reason of its first failed write kept (cli/host/standard_streams.h);
// each OS's file writes (standard_output.h).
#include <iostream>

#include "cli/host/standard_output.h"
#include "cli/host/standard_streams.h"

namespace orv::cli {
namespace {

// A failed stream writes no more, so later flushes cannot tell the reason:
// the buffer keeps the first.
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
    while (error_ == 0 && at < pptr()) at += WriteSomeToStandardOutput(at, static_cast<size_t>(pptr() - at), error_);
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
    return StandardOutputReason(OutputBuffer().Error());
  }
  if (!std::cout.fail()) return std::nullopt;
  return std::string("the write failed");
}

}  // namespace orv::cli
