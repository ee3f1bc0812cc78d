#include "cli/host/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "cli/host/signals.h"

namespace orv::cli {
namespace {

std::runtime_error CannotWrite(const std::string& target, int error) {
  return std::runtime_error("cannot write " + target + ": " + std::strerror(error));
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor of this process that path names as an entry of its
// descriptor table (/proc/self/fd/N, /dev/fd/N, /proc/PID/fd/N), or -1.
int DescriptorNamed(const std::string& path) {
  const std::string name = NameOf(path);
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  const std::string directory = DirectoryOf(path);
  char* table = realpath(directory.empty() ? "." : directory.c_str(), nullptr);
  if (!table) return -1;
  const std::string resolved = table;
  std::free(table);
  // /proc/self leads to /proc/PID; a thread's own table is the process's.
  for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    char* ownTable = realpath(own, nullptr);
    const bool same = ownTable && resolved == ownTable;
    std::free(ownTable);
    if (same) return std::stoi(name);
  }
  return -1;
}

// Where a target leads: the path where a chain of symbolic links ends (the
// target itself when it is no link, or nothing yet; else the path its last
// link names, which may not exist), or one of this process's descriptors
// where a step of the chain names one (/dev/stdout leads to /proc/self/fd/1,
// whose own link tells only what is open there, a file or "pipe:[N]").
struct Destination {
  std::string path;
  int descriptor = -1;
};

Destination FollowLinks(const std::string& target) {
  std::string path = target;
  for (int hops = 0; hops < 40; ++hops) {
    if (const int descriptor = DescriptorNamed(path); descriptor >= 0) return {path, descriptor};
    struct stat facts;
    if (lstat(path.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) return {path};
    std::vector<char> link(PATH_MAX);
    const ssize_t n = readlink(path.c_str(), link.data(), link.size() - 1);
    if (n < 0) throw CannotWrite(target, errno);
    const std::string next(link.data(), static_cast<size_t>(n));
    path = next.front() == '/' ? next : DirectoryOf(path) + next;
  }
  throw CannotWrite(target, ELOOP);
}

// Takes ReservedBytes for the file now, at its start (the file is that long
// until it is written); 0, or the reason it cannot be had.
int Reserve(int descriptor) {
  int error = posix_fallocate(descriptor, 0, ReservedBytes);
  if (error != EOPNOTSUPP && error != EINVAL) return error;
  // A file system without fallocate: bytes written take the space as well.
  const std::string zeros(ReservedBytes, '\0');
  for (size_t written = 0; written < zeros.size();) {
    const ssize_t n = write(descriptor, zeros.data() + written, zeros.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    written += static_cast<size_t>(n);
  }
  return lseek(descriptor, 0, SEEK_SET) == 0 ? 0 : errno;
}

void WriteAll(int descriptor, const std::string& bytes, const std::string& target) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw CannotWrite(target, n < 0 ? errno : EIO);
    written += static_cast<size_t>(n);
  }
}

// A second name for the file at path, beside it, that nothing had; empty
// when none could be made.
std::string KeepUnderAnotherName(const std::string& path) {
  static std::random_device entropy;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = DirectoryOf(path) + "." + NameOf(path) + ".old." + std::to_string(entropy() % 1000000u);
    if (link(path.c_str(), name.c_str()) == 0) return name;
    if (errno != EEXIST) break;
  }
  return "";
}

}  // namespace

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  const Destination destination = FollowLinks(target_);
  path_ = destination.path;
  if (destination.descriptor >= 0) {
    // One of this process's descriptors (/dev/stdout, /dev/fd/N): written
    // through it, where it stands, appending where it was opened to append;
    // nothing is replaced, and nothing can be taken back.
    const int flags = fcntl(destination.descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) throw CannotWrite(target_, EBADF);
    descriptor_ = fcntl(destination.descriptor, F_DUPFD_CLOEXEC, 0);
    if (descriptor_ < 0) throw CannotWrite(target_, errno);
    direct_ = true;
    return;
  }
  struct stat existing;
  if (stat(path_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) throw CannotWrite(target_, EISDIR);
    if (!S_ISREG(existing.st_mode)) {
      // A device, FIFO or terminal: written itself. A FIFO's open waits for its reader.
      do {
        descriptor_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      } while (descriptor_ < 0 && errno == EINTR);
      if (descriptor_ < 0) throw CannotWrite(target_, errno);
      direct_ = true;
      return;
    }
  }
  temporary_ = DirectoryOf(path_) + "." + NameOf(path_) + ".XXXXXX";
  std::vector<char> pattern(temporary_.begin(), temporary_.end());
  pattern.push_back('\0');
  {
    // Made and known to the signal owner at once: a signal now finds it.
    const StopSignalsHeld held;
    descriptor_ = mkstemp(pattern.data());
    if (descriptor_ < 0) {
      temporary_.clear();
      throw CannotWrite(target_, errno);
    }
    temporary_ = pattern.data();
    slot_ = TrackPendingFile(temporary_.c_str());
  }
  // The space taken now: a full file system is known before any work.
  if (const int error = Reserve(descriptor_)) {
    Discard();
    throw CannotWrite(target_, error);
  }
  // mkstemp makes the file for its owner alone; a result is for everyone to read.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor_, 0666 & ~mask);
}

PendingFile::~PendingFile() { Discard(); }

void PendingFile::Discard() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) {
    const StopSignalsHeld held;
    unlink(temporary_.c_str());
    Untrack();
  }
}

void PendingFile::Write(const std::string& bytes) {
  try {
    WriteAll(descriptor_, bytes, target_);
    // What is left of the reserved space goes back.
    if (!direct_ && bytes.size() < ReservedBytes && ftruncate(descriptor_, static_cast<off_t>(bytes.size())) != 0) {
      throw CannotWrite(target_, errno);
    }
  } catch (const std::runtime_error&) {
    Discard();
    throw;
  }
  const int closed = close(descriptor_);
  descriptor_ = -1;
  if (closed != 0) {
    const int error = errno;
    Discard();
    throw CannotWrite(target_, error);
  }
}

void PendingFile::Commit(const std::string& bytes) {
  Write(bytes);
  if (direct_) return;  // written itself
  const StopSignalsHeld held;
  if (rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    Discard();
    throw CannotWrite(target_, error);
  }
  Untrack();
}

void PendingFile::Untrack() {
  UntrackPendingFile(slot_);
  slot_ = -1;
  temporary_.clear();
}

void CommitTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files) {
  for (const auto& [file, bytes] : files) file->Write(*bytes);
  // No signal between the renames and the removal of the earlier files' second names.
  const StopSignalsHeld held;
  // Each earlier file kept under a second name until every new one is in place.
  std::vector<std::string> kept(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    PendingFile& file = *files[i].first;
    if (file.direct_) continue;
    struct stat existing;
    bool placed = true;
    int error = 0;
    if (lstat(file.path_.c_str(), &existing) == 0) {
      kept[i] = KeepUnderAnotherName(file.path_);
      if (kept[i].empty()) placed = false, error = errno;
    }
    if (placed && rename(file.temporary_.c_str(), file.path_.c_str()) != 0) {
      placed = false;
      error = errno;
      if (!kept[i].empty()) unlink(kept[i].c_str());
      kept[i].clear();
    }
    if (!placed) {
      // The earlier targets return, or their names are free again.
      for (size_t j = i; j-- > 0;) {
        PendingFile& back = *files[j].first;
        if (back.direct_) continue;  // written itself: nothing to take back
        if (kept[j].empty()) {
          unlink(back.path_.c_str());
        } else {
          rename(kept[j].c_str(), back.path_.c_str());
        }
      }
      for (const auto& [other, ignored] : files) other->Discard();
      throw CannotWrite(file.target_, error);
    }
    file.Untrack();
  }
  for (const std::string& name : kept) {
    if (!name.empty()) unlink(name.c_str());
  }
}

bool SameFileTarget(const std::string& first, const std::string& second) {
  namespace fs = std::filesystem;
  const auto resolved = [](const std::string& target) {
    try {
      return FollowLinks(target);
    } catch (const std::runtime_error&) {
      return Destination{target};  // a loop of links: refused when its file is made
    }
  };
  const Destination a = resolved(first);
  const Destination b = resolved(second);
  // The file open on a descriptor, or the one a path leads to.
  const auto facts = [](const Destination& destination, struct stat& found) {
    return destination.descriptor >= 0 ? fstat(destination.descriptor, &found) == 0
                                       : stat(destination.path.c_str(), &found) == 0;
  };
  struct stat factsA;
  struct stat factsB;
  if (facts(a, factsA) && facts(b, factsB)) {
    return factsA.st_dev == factsB.st_dev && factsA.st_ino == factsB.st_ino;
  }
  if (a.descriptor >= 0 || b.descriptor >= 0) return a.descriptor == b.descriptor;
  std::error_code error;
  const fs::path pathA = fs::weakly_canonical(fs::absolute(a.path), error);
  if (error) return false;
  const fs::path pathB = fs::weakly_canonical(fs::absolute(b.path), error);
  return !error && pathA == pathB;
}

}  // namespace orv::cli
