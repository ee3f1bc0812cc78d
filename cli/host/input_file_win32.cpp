// A file read whole, on Windows: opened by its UTF-8 name converted for
// CreateFileW, shared with writers (a result being written elsewhere may be
// read), read to its end or, for a pipe, until its writer closes it. The
// reasons are cli/host/windows_text.h's, Linux's words where the case is
// the same.
#include <windows.h>

#include "cli/host/input_file.h"
#include "cli/host/windows_text.h"

namespace orv::cli {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
  const std::wstring wide = WideText(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = "Is a directory";
    return std::nullopt;
  }
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = WindowsErrorText(wide.empty() ? ERROR_PATH_NOT_FOUND : GetLastError());
    return std::nullopt;
  }
  std::string bytes;
  char block[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, block, sizeof block, &n, nullptr)) {
      const DWORD failed = GetLastError();
      if (failed == ERROR_BROKEN_PIPE) break;  // a pipe's writer closed it: its end
      error = WindowsErrorText(failed);
      CloseHandle(file);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(block, n);
    if (bytes.size() > LargestInputFile) {
      error = "larger than " + std::to_string(LargestInputFile / (1024 * 1024)) + " MiB";
      CloseHandle(file);
      return std::nullopt;
    }
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace orv::cli
