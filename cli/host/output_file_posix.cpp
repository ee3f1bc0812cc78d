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

// A name beside path for a file of ours: "." + path's name + tail, the name
// cut short where the whole would be longer than a file name may be.
std::string BesideName(const std::string& path, const std::string& tail) {
  const std::string name = NameOf(path);
  const size_t room = NAME_MAX - 1 - tail.size();
  return DirectoryOf(path) + "." + name.substr(0, room) + tail;
}

// The name through which a descriptor's file can be linked: an unnamed
// file's only one.
std::string ProcName(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// A second name, beside path and known to the signal owner, for the file
// source names (links followed: source may be a descriptor's /proc name);
// empty, errno set, when none could be made. Made with the signals held.
std::string SecondName(const std::string& source, const std::string& path, const char* tag, int& slot) {
  static std::random_device entropy;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = BesideName(path, std::string(tag) + std::to_string(entropy() % 1000000u));
    if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      slot = TrackPendingFile(name.c_str());
      return name;
    }
    if (errno != EEXIST) break;
  }
  return "";
}


}  // namespace

PendingFile::PendingFile(std::string target, Pending pending) : target_(std::move(target)) {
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
  const bool exists = stat(path_.c_str(), &existing) == 0;
  if (exists) {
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
  const std::string directory = DirectoryOf(path_).empty() ? "." : DirectoryOf(path_);
  if (pending == Pending::Unnamed) {
    // A file with no name, in the target's file system: whatever ends the
    // process, SIGKILL too, it leaves nothing. It is given a name at commit,
    // by linking its /proc name, so /proc must be there.
    descriptor_ = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor_ >= 0 && access(ProcName(descriptor_).c_str(), F_OK) != 0) {
      close(descriptor_);
      descriptor_ = -1;
    }
    unnamed_ = descriptor_ >= 0;
  }
  if (!unnamed_) {
    // A file system without unnamed files: a named one, removed by every
    // signal the program handles (not by SIGKILL).
    temporary_ = BesideName(path_, ".XXXXXX");
    std::vector<char> pattern(temporary_.begin(), temporary_.end());
    pattern.push_back('\0');
    {
      // Made and known to the signal owner at once: a signal now finds it.
      const StopSignalsHeld held;
      descriptor_ = mkstemp(pattern.data());
      if (descriptor_ < 0) {
        const int error = errno;
        temporary_.clear();
        // The target itself may be writable: say that it was its directory that was not.
        if (exists) {
          throw std::runtime_error("cannot write " + target_ + ": cannot make a file beside it (" +
                                   std::strerror(error) + ")");
        }
        throw CannotWrite(target_, error);
      }
      temporary_ = pattern.data();
      slot_ = TrackPendingFile(temporary_.c_str());
    }
    // mkstemp makes the file for its owner alone; a result is for everyone to read.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor_, 0666 & ~mask);
  }
  // The space taken now: a full file system is known before any work.
  if (const int error = Reserve(descriptor_)) {
    Discard();
    throw CannotWrite(target_, error);
  }
}

void PendingFile::Close(int descriptor) { close(descriptor); }

void PendingFile::Remove(const std::string& path) { unlink(path.c_str()); }

int PendingFile::Write(const std::string& bytes) {
  if (const int error = WriteAll(descriptor_, bytes)) return error;
  if (direct_) {
    const int closed = close(descriptor_);
    descriptor_ = -1;
    return closed == 0 ? 0 : errno;
  }
  // What is left of the reserved space goes back.
  if (bytes.size() < ReservedBytes && ftruncate(descriptor_, static_cast<off_t>(bytes.size())) != 0) return errno;
  // A file replaced keeps its mode, and its owner and group where this user
  // may give them (root may; others keep the group of theirs they are in).
  struct stat earlier;
  if (stat(path_.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)) {
    if ((earlier.st_uid != geteuid() || earlier.st_gid != getegid()) &&
        fchown(descriptor_, earlier.st_uid, earlier.st_gid) != 0) {
      // Not permitted: the file is this user's, as any file it makes.
    }
    if (fchmod(descriptor_, earlier.st_mode & 07777) != 0) return errno;
  }
  if (unnamed_) return 0;  // closed once it has a name: closing it now would lose it
  const int closed = close(descriptor_);
  descriptor_ = -1;
  return closed == 0 ? 0 : errno;
}

int PendingFile::PutInPlace() {
  if (direct_) return 0;  // written itself
  struct stat there;
  // A directory made there since: rename would say so, a link not.
  if (stat(path_.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) return EISDIR;
  if (unnamed_) {
    // linkat gives the unnamed file its name where the target is not yet
    // (local file systems report no error at close: it is closed after).
    const std::string self = ProcName(descriptor_);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      close(descriptor_);
      descriptor_ = -1;
      return 0;
    }
    if (errno != EEXIST) return errno;
    // linkat cannot replace a name. The file takes a name of its own beside
    // the target for as long as one rename takes, with every signal held off
    // on this thread and the name known to the signal owner for a signal
    // another thread takes: only SIGKILL in that window can leave it.
    temporary_ = SecondName(self, path_, ".", slot_);
    if (temporary_.empty()) return errno;
    close(descriptor_);
    descriptor_ = -1;
  }
  if (rename(temporary_.c_str(), path_.c_str()) != 0) return errno;
  Untrack();
  return 0;
}

std::string PendingFile::Reason(int error) { return std::strerror(error); }

int PendingFile::KeepEarlier(std::string& kept, int& slot) {
  struct stat existing;
  if (lstat(path_.c_str(), &existing) != 0) return 0;  // nothing to keep
  if (S_ISDIR(existing.st_mode)) return EISDIR;         // made there since: it cannot be linked, nor replaced
  kept = SecondName(path_, path_, ".old.", slot);
  return kept.empty() ? errno : 0;
}

void PendingFile::TakeBack(std::string& kept, int& slot) {
  if (kept.empty()) {
    unlink(path_.c_str());
  } else {
    rename(kept.c_str(), path_.c_str());
    UntrackPendingFile(slot);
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

int WriteAll(int descriptor, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    written += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace orv::cli
