// The standard streams on Windows: a missing standard handle given NUL (as
// Linux gives a closed descriptor /dev/null; a standard output that names
// nothing is written as NUL), the CRT's descriptors 0, 1
// and 2 in binary mode, std::cout written to the standard output handle
// with its first failure kept ("Broken pipe" for a pipe whose reader is
// gone, "No space left on device" for a full disk, as on Linux), the
// console's output code page UTF-8 while the program runs.
//
// What it cannot do: a console older than Windows 10 takes no escape
// sequences; standard error is then not a terminal for the progress line,
// which is written a line at a time.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <iostream>

#include "cli/host/standard_streams.h"
#include "cli/host/windows_text.h"

namespace orv::cli {
namespace {

// The console's output code page before the program set UTF-8; 0 while untouched.
UINT EarlierCodePage = 0;

void GiveBackCodePage() {
  if (EarlierCodePage != 0) SetConsoleOutputCP(EarlierCodePage);
}

// std::cout's buffer, written to the standard output handle with the
// reason of the first write that failed kept (a failed stream writes no
// more, so later flushes cannot tell it).
class StandardOutputBuffer : public std::streambuf {
 public:
  StandardOutputBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
  DWORD Error() const { return error_; }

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
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const char* at = pbase();
    while (error_ == 0 && at < pptr()) {
      DWORD n = 0;
      if (!WriteFile(out, at, static_cast<DWORD>(pptr() - at), &n, nullptr)) {
        error_ = GetLastError();
        // A handle that names nothing: standard output closed under the
        // process where OpenStandardDescriptors cannot tell (Wine gives a
        // closed descriptor such a handle). Written as to NUL, as Linux
        // writes a closed standard output to /dev/null.
        if (error_ == ERROR_INVALID_HANDLE) {
          error_ = 0;
          break;
        }
      } else if (n == 0) {
        error_ = ERROR_DISK_FULL;
      } else {
        at += n;
      }
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
  }

  char buffer_[8192];
  DWORD error_ = 0;
};

StandardOutputBuffer& OutputBuffer() {
  // Never destroyed: std::cout may be flushed as the process ends.
  static StandardOutputBuffer* const buffer = new StandardOutputBuffer;
  return *buffer;
}

// Whether a standard handle is there to be used: not missing, and naming
// something (Wine gives a descriptor closed under it a handle that names
// nothing).
bool Usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  SetLastError(NO_ERROR);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

}  // namespace

void OpenStandardDescriptors() {
  constexpr DWORD Handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (!Usable(GetStdHandle(Handles[descriptor]))) {
      // NUL in its place, for the handle and the C runtime's descriptor alike.
      const HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (null != INVALID_HANDLE_VALUE) {
        SetStdHandle(Handles[descriptor], null);
        const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(null), _O_BINARY);
        if (opened >= 0 && opened != descriptor) _dup2(opened, descriptor);
      }
    }
    _setmode(descriptor, _O_BINARY);
  }
  // The console shows UTF-8 ("×", "…") as it is written.
  const UINT codePage = GetConsoleOutputCP();
  if (codePage != 0 && codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    EarlierCodePage = codePage;
    std::atexit(GiveBackCodePage);
  }
}

// A write to a pipe whose reader is gone fails (ERROR_NO_DATA) on Windows:
// there is no signal to ignore.
void IgnoreBrokenPipes() {}

bool StandardErrorIsTerminal() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(error, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
         SetConsoleMode(error, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void KeepStandardOutputErrors() { std::cout.rdbuf(&OutputBuffer()); }

std::optional<std::string> StandardOutputError() {
  std::cout.flush();
  if (std::cout.rdbuf() == &OutputBuffer()) {
    if (OutputBuffer().Error() == 0) return std::nullopt;
    return WindowsErrorText(OutputBuffer().Error());
  }
  if (!std::cout.fail()) return std::nullopt;
  return std::string("the write failed");
}

}  // namespace orv::cli
