// A file written whole or not at all: opened under a temporary name in its
// target's directory before any work is done, with its first ReservedBytes
// taken, so that a path that cannot be written or a full file system is
// known at once, and renamed into place only when complete (a file larger
// than the reserve may still find the disk full then). A
// file never committed is removed, also when the program is ended by
// SIGINT, SIGTERM or SIGHUP while it is pending.
//
// What is in the target's place decides how it is written. Nothing, or a
// regular file: the temporary, renamed onto it. A symbolic link: followed to
// the file it leads to, which is then replaced whole (or made); the link
// stays. A name of one of this process's descriptors (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link to one): written
// through that descriptor at its position, appending where it was opened to
// append, whatever is open there (a file, a pipe, a terminal). Anything else
// that exists (a device, a FIFO, a terminal): opened and written itself,
// with no temporary and no rename, as a shell's redirection would; a device
// is never replaced by a file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orv::cli {

// The space a pending file takes when it is made: more than a run's JSON or
// a chart needs.
inline constexpr size_t ReservedBytes = 64 * 1024;

class PendingFile {
 public:
  // Creates the temporary file beside target (or opens target itself, as
  // above). Throws std::runtime_error with "cannot write TARGET: REASON"
  // when it cannot be made, or when target is a directory.
  explicit PendingFile(std::string target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Writes the bytes and puts the file in place. Throws std::runtime_error
  // as above when that fails; the temporary is gone then.
  void Commit(const std::string& bytes);

  const std::string& Target() const { return target_; }

 private:
  friend void CommitTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files);

  // Writes the bytes and closes the file; throws as above.
  void Write(const std::string& bytes);
  void Discard();
  // The temporary is gone or in place: no longer the signal owner's to remove.
  void Untrack();

  std::string target_;     // as given, for messages
  std::string path_;       // the file replaced: the target, or where its links lead
  std::string temporary_;  // empty when the target itself is written
  int descriptor_ = -1;
  bool direct_ = false;    // the target itself is written
  int slot_ = -1;          // of the temporary, among the pending files a signal removes
};

// Writes each file's bytes and puts every one in place, or none: when one
// cannot be put in place, those placed before it are taken back (their
// earlier files return). Throws std::runtime_error as above, naming the
// target that failed. A device or FIFO written itself cannot be taken back.
void CommitTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files);

// Whether two targets name one file, links followed: the same file (device
// and inode) where both exist (for a descriptor's name, the file open on it),
// else the same absolute path.
bool SameFileTarget(const std::string& first, const std::string& second);

}  // namespace orv::cli
