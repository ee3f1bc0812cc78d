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

#include "cli/host/standard_output.h"
#include "cli/host/standard_streams.h"
#include "cli/host/windows_text.h"

namespace orv::cli {
namespace {

// The console's output code page before the program set UTF-8; 0 while untouched.
UINT EarlierCodePage = 0;

void GiveBackCodePage() {
  if (EarlierCodePage != 0) SetConsoleOutputCP(EarlierCodePage);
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

size_t WriteSomeToStandardOutput(const char* bytes, size_t size, int& error) {
  DWORD n = 0;
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, chunk, &n, nullptr)) {
    const DWORD failed = GetLastError();
    // A handle that names nothing: standard output closed under the
    // process where OpenStandardDescriptors cannot tell (Wine gives a
    // closed descriptor such a handle). Written as to NUL, as Linux writes
    // a closed standard output to /dev/null.
    if (failed == ERROR_INVALID_HANDLE) return size;
    error = static_cast<int>(failed);
    return 0;
  }
  if (n == 0) error = ERROR_DISK_FULL;
  return n;
}

std::string StandardOutputReason(int error) { return WindowsErrorText(static_cast<DWORD>(error)); }

}  // namespace orv::cli
