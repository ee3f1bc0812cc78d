// Windows alone: UTF-8 <-> UTF-16 by MultiByteToWideChar and
// WideCharToMultiByte; reasons by a table of the cases Linux names, else
// FormatMessageW.
#include "cli/host/windows_text.h"

#include <windows.h>

namespace orv::cli {

std::wstring WideText(const std::string& utf8) {
  // A length of 0 is an error to MultiByteToWideChar, so empty text never reaches it.
  if (utf8.empty()) return {};
  // The first call has no output buffer and only measures; the second fills exactly that many
  // units. As the input length is given, no terminator is counted: the two bytes of "é" become one
  // unit.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8Text(const std::wstring& wide) {
  if (wide.empty()) return {};
  // Measured, then filled, as in WideText; here the length counts UTF-8 bytes, so one unit may
  // need up to three.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string WindowsErrorText(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:  // Wine's word for a reader gone
      return "Broken pipe";
    case ERROR_FILENAME_EXCED_RANGE:
      return "File name too long";
    case ERROR_WRITE_PROTECT:
      return "Read-only file system";
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return "Invalid argument";
    default:
      break;
  }
  // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text and store its address here,
  // hence the cast of a pointer to the pointer; LocalFree must release it, after the copy into
  // wide. On failure it stays null, which LocalFree accepts.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = length ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  // Trims from the back, one character at a time: "The handle is invalid.\r\n" loses "\n", "\r"
  // and then the period.
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' || wide.back() == L'.')) {
    wide.pop_back();
  }
  return wide.empty() ? "error " + std::to_string(error) : Utf8Text(wide);
}

}  // namespace orv::cli
