// Windows alone: text between UTF-8, which orvmark's code uses throughout,
// and UTF-16, which Windows' wide functions take, and Windows' error codes
// as readable reasons.
#pragma once

#include <string>

namespace orv::cli {

// UTF-16 of UTF-8 text (an invalid sequence becomes U+FFFD); empty for empty.
std::wstring WideText(const std::string& utf8);

// UTF-8 of UTF-16 text.
std::string Utf8Text(const std::wstring& wide);

// The reason for a Windows error code (GetLastError's), in the words Linux
// gives the same case, so that a message reads the same on both: "No such
// file or directory" (a missing file or directory), "Permission denied",
// "No space left on device", "Broken pipe", "File name too long", "Read-only file system", "Invalid argument"; for any other, the
// system's own text (FormatMessage) without its closing period and line
// break, or "error N".
std::string WindowsErrorText(unsigned long error);

}  // namespace orv::cli
