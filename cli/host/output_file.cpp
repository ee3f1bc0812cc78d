#include "cli/host/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orv::cli {
namespace {

std::runtime_error CannotWrite(const std::string& target, int error) {
  return std::runtime_error("cannot write " + target + ": " + std::strerror(error));
}

// The temporary file pending now, removed if the program is interrupted or
// terminated before it is committed. One at a time; empty when none.
char PendingPath[PATH_MAX];

extern "C" void RemovePendingAndEnd(int signal) {
  if (PendingPath[0] != '\0') unlink(PendingPath);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void Track(const std::string& path) {
  static const bool installed = [] {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, RemovePendingAndEnd);
    return true;
  }();
  (void)installed;
  if (path.size() < sizeof PendingPath) std::memcpy(PendingPath, path.c_str(), path.size() + 1);
}

void Untrack() { PendingPath[0] = '\0'; }

}  // namespace

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  struct stat existing;
  if (stat(target_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) throw CannotWrite(target_, EISDIR);
  const size_t slash = target_.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  temporary_ = directory + "." + name + ".XXXXXX";
  std::vector<char> pattern(temporary_.begin(), temporary_.end());
  pattern.push_back('\0');
  descriptor_ = mkstemp(pattern.data());
  if (descriptor_ < 0) throw CannotWrite(target_, errno);
  temporary_ = pattern.data();
  Track(temporary_);
  // mkstemp makes the file for its owner alone; a result is for everyone to read.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor_, 0666 & ~mask);
}

PendingFile::~PendingFile() {
  if (descriptor_ >= 0) {
    close(descriptor_);
    unlink(temporary_.c_str());
    Untrack();
  }
}

void PendingFile::Commit(const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(descriptor_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw CannotWrite(target_, n < 0 ? errno : EIO);
    written += static_cast<size_t>(n);
  }
  const int closed = close(descriptor_);
  descriptor_ = -1;
  const bool renamed = closed == 0 && rename(temporary_.c_str(), target_.c_str()) == 0;
  const int error = errno;
  if (!renamed) unlink(temporary_.c_str());
  Untrack();
  if (!renamed) throw CannotWrite(target_, error);
}

}  // namespace orv::cli
