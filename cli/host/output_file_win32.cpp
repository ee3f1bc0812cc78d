// The file written whole, on Windows: every path through the wide (W)
// functions, converted from UTF-8.
//
// The pending file always has a name (Windows makes no unnamed files):
// ".NAME.XXXXXX" beside the target, made with CREATE_NEW, ReservedBytes
// written into it at once (so that a full disk is found before the run),
// put in place by MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH), removed when not committed and by the console's
// events (cli/host/signals.h). A file replaced keeps its attributes, its
// read-only one too: a read-only file is replaced, as Linux replaces a file
// without write permission in a directory that may be written (the
// directory decides, not the file). A device (NUL, CON, COM1 and the other
// DOS device names, in any directory and with any extension, as
// GetFullPathNameW resolves them, and every \\.\ name: pipes, volumes) is
// opened and written itself, never replaced.
//
// What it cannot do: follow symbolic links (a link in the target's place is
// replaced by the file, as MoveFileExW does), nor write through a name of
// one of the process's own handles (Linux's /dev/stdout: "-" is standard
// output). A process ended by TerminateProcess leaves its pending files.
//
// Reasons are those of cli/host/windows_text.h: Linux's words where the case
// is the same ("No such file or directory", "Permission denied", "Is a
// directory", "No space left on device"), the system's text otherwise.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <random>
#include <stdexcept>
#include <vector>

#include "cli/host/output_file.h"
#include "cli/host/signals.h"
#include "cli/host/windows_text.h"

namespace orv::cli {
namespace {

// An error of this file's own, beside Windows' codes (bit 29 marks an
// application's code): a directory where the file should be.
constexpr DWORD ErrorIsADirectory = (1u << 29) | 1;

std::string ErrorText(DWORD error) {
  return error == ErrorIsADirectory ? "Is a directory" : WindowsErrorText(error);
}

std::runtime_error CannotWrite(const std::string& target, DWORD error) {
  return std::runtime_error("cannot write " + target + ": " + ErrorText(error));
}

// Where a path's last part begins: after its last separator, or after a
// drive's colon ("C:name").
size_t NameStart(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos) return separator + 1;
  return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

std::wstring DirectoryOf(const std::wstring& path) { return path.substr(0, NameStart(path)); }
std::wstring NameOf(const std::wstring& path) { return path.substr(NameStart(path)); }

// The path as Windows resolves it; the path itself where it cannot.
std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) return std::wstring(full.data(), length);
    full.resize(length + 1);
  }
}

// A device: a \\.\ name, or one Windows resolves to one (NUL, C:\dir\CON.txt).
bool IsDevice(const std::wstring& path) {
  const auto device = [](const std::wstring& p) {
    return p.size() > 4 && (p[0] == L'\\' || p[0] == L'/') && (p[1] == L'\\' || p[1] == L'/') && p[2] == L'.' &&
           (p[3] == L'\\' || p[3] == L'/');
  };
  return device(path) || device(FullPath(path));
}

// The CRT descriptor that owns a handle (PendingFile keeps descriptors);
// -1, the handle closed, where none could be had.
int DescriptorOf(HANDLE handle) {
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) CloseHandle(handle);
  return descriptor;
}

HANDLE HandleOf(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

// Writes every byte; 0, or the reason.
DWORD WriteBytes(HANDLE handle, const char* bytes, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, bytes, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_DISK_FULL;
    bytes += written;
    size -= written;
  }
  return 0;
}

// Takes ReservedBytes for the file now, by writing them (a size set with
// SetEndOfFile may be sparse, as under Wine); 0, or the reason.
DWORD Reserve(HANDLE handle) {
  const std::string zeros(ReservedBytes, '\0');
  if (const DWORD error = WriteBytes(handle, zeros.data(), zeros.size())) return error;
  LARGE_INTEGER start{};
  return SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) ? 0 : GetLastError();
}

// "." + path's name + tail, beside path, the name cut short where the whole
// would be longer than a file name may be (255 UTF-16 units).
std::wstring BesideName(const std::wstring& path, const std::wstring& tail) {
  constexpr size_t LongestName = 255;
  const size_t room = LongestName - 1 - tail.size();
  return DirectoryOf(path) + L"." + NameOf(path).substr(0, room) + tail;
}

std::wstring RandomTail(const wchar_t* tag) {
  static std::random_device entropy;
  static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring tail = tag;
  for (int i = 0; i < 6; ++i) tail += Letters[entropy() % 36];
  return tail;
}

// The attributes a file replaced passes on to the one in its place.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Moves from's file into to's place, replacing what is there; the file in
// to's place keeps the attributes to had (a read-only one cleared for the
// move, as MoveFileExW replaces no read-only file). 0, or the reason; to
// as it was then.
DWORD MoveInPlace(const std::wstring& from, const std::wstring& to) {
  const DWORD earlier = GetFileAttributesW(to.c_str());
  const bool existed = earlier != INVALID_FILE_ATTRIBUTES;
  if (existed && (earlier & FILE_ATTRIBUTE_DIRECTORY)) return ErrorIsADirectory;
  if (existed && (earlier & FILE_ATTRIBUTE_READONLY)) {
    if (!SetFileAttributesW(to.c_str(), earlier & ~FILE_ATTRIBUTE_READONLY)) return GetLastError();
  }
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    if (existed) SetFileAttributesW(to.c_str(), earlier);
    return error;
  }
  if (existed) SetFileAttributesW(to.c_str(), (earlier & KeptAttributes) | FILE_ATTRIBUTE_NORMAL);
  return 0;
}

// Removes a file of ours, a read-only one too.
void RemoveFile(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
}

// A second name beside path for the file there (a hard link, or a copy on
// a file system without links), known to the signal owner; empty, with
// the reason in error, when none could be made. Made with the signals held.
std::wstring SecondName(const std::wstring& path, int& slot, DWORD& error) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::wstring name = BesideName(path, RandomTail(L".old."));
    if (CreateHardLinkW(name.c_str(), path.c_str(), nullptr) || CopyFileW(path.c_str(), name.c_str(), TRUE)) {
      slot = TrackPendingFile(Utf8Text(name).c_str());
      return name;
    }
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return L"";
}


}  // namespace

PendingFile::PendingFile(std::string target, Pending) : target_(std::move(target)) {
  path_ = target_;
  const std::wstring path = WideText(path_);
  if (path.empty()) throw CannotWrite(target_, ERROR_PATH_NOT_FOUND);
  if (IsDevice(path)) {
    // NUL, CON, a pipe: written itself, never replaced.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw CannotWrite(target_, GetLastError());
    descriptor_ = DescriptorOf(handle);
    if (descriptor_ < 0) throw CannotWrite(target_, ERROR_TOO_MANY_OPEN_FILES);
    direct_ = true;
    return;
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) throw CannotWrite(target_, ErrorIsADirectory);
  HANDLE handle = INVALID_HANDLE_VALUE;
  {
    // Made and known to the signal owner at once: an event now finds it.
    const StopSignalsHeld held;
    DWORD error = 0;
    for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
      const std::wstring name = BesideName(path, RandomTail(L"."));
      // Shared for deletion: the console's handler removes it while it is open.
      handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        temporary_ = Utf8Text(name);
        break;
      }
      error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    if (handle == INVALID_HANDLE_VALUE) {
      // The target itself may be writable: say that it was its directory that was not.
      if (exists) {
        throw std::runtime_error("cannot write " + target_ + ": cannot make a file beside it (" + ErrorText(error) + ")");
      }
      throw CannotWrite(target_, error);
    }
    slot_ = TrackPendingFile(temporary_.c_str());
  }
  descriptor_ = DescriptorOf(handle);
  if (descriptor_ < 0) {
    Discard();
    throw CannotWrite(target_, ERROR_TOO_MANY_OPEN_FILES);
  }
  // The space taken now: a full disk is known before any work.
  if (const DWORD error = Reserve(HandleOf(descriptor_))) {
    Discard();
    throw CannotWrite(target_, error);
  }
}

void PendingFile::Close(int descriptor) { _close(descriptor); }

void PendingFile::Remove(const std::string& path) { RemoveFile(WideText(path)); }

int PendingFile::Write(const std::string& bytes) {
  const HANDLE handle = HandleOf(descriptor_);
  DWORD error = WriteBytes(handle, bytes.data(), bytes.size());
  // What is left of the reserved space goes back.
  if (error == 0 && !direct_ && bytes.size() < ReservedBytes && !SetEndOfFile(handle)) error = GetLastError();
  _close(descriptor_);
  descriptor_ = -1;
  return static_cast<int>(error);
}

int PendingFile::PutInPlace() {
  if (direct_) return 0;  // written itself
  const DWORD error = MoveInPlace(WideText(temporary_), WideText(path_));
  if (error != 0) return static_cast<int>(error);
  Untrack();
  return 0;
}

std::string PendingFile::Reason(int error) { return ErrorText(static_cast<DWORD>(error)); }

int PendingFile::KeepEarlier(std::string& kept, int& slot) {
  const std::wstring path = WideText(path_);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;                 // nothing to keep
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ErrorIsADirectory;  // made there since: it cannot be replaced
  DWORD error = 0;
  kept = Utf8Text(SecondName(path, slot, error));
  return kept.empty() ? static_cast<int>(error) : 0;
}

void PendingFile::TakeBack(std::string& kept, int& slot) {
  if (kept.empty()) {
    RemoveFile(WideText(path_));
  } else if (MoveInPlace(WideText(kept), WideText(path_)) == 0) {
    UntrackPendingFile(slot);
    slot = -1;
    kept.clear();
  }
}

bool SameFileTarget(const std::string& first, const std::string& second) {
  const std::wstring a = WideText(first);
  const std::wstring b = WideText(second);
  // Two files that exist: the same volume and file index.
  const auto identity = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION& facts) {
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, &facts) && GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION factsA{};
  BY_HANDLE_FILE_INFORMATION factsB{};
  if (!IsDevice(a) && !IsDevice(b) && identity(a, factsA) && identity(b, factsB)) {
    return factsA.dwVolumeSerialNumber == factsB.dwVolumeSerialNumber &&
           factsA.nFileIndexHigh == factsB.nFileIndexHigh && factsA.nFileIndexLow == factsB.nFileIndexLow;
  }
  // Else the same full path, case ignored as Windows ignores it.
  const std::wstring fullA = FullPath(a);
  const std::wstring fullB = FullPath(b);
  return CompareStringOrdinal(fullA.c_str(), static_cast<int>(fullA.size()), fullB.c_str(),
                              static_cast<int>(fullB.size()), TRUE) == CSTR_EQUAL;
}

int WriteAll(int descriptor, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const size_t left = bytes.size() - written;
    const int n = _write(descriptor, bytes.data() + written, left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    written += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace orv::cli
