// A file written whole or not at all: made as a pending file in its
// target's directory before any work is done, with its first ReservedBytes
// taken, so that a path that cannot be written or a full file system is
// known at once, and put in place only when complete (a file larger than the
// reserve may still find the disk full then). The pending file has no name
// (O_TMPFILE) where the file system makes such files, so that nothing is left
// however the process ends, SIGKILL too; elsewhere it has a name beside the
// target, removed when the file is not committed and when the program is
// ended by a signal it handles (cli/host/signals.h) while it is pending. A
// file replaced keeps its mode, and, where the user may give them, its owner
// and group.
//
// What is in the target's place decides how it is written. Nothing, or a
// regular file: the pending file, put in its place. A symbolic link: followed to
// the file it leads to, which is then replaced whole (or made); the link
// stays. A name of one of this process's descriptors (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link to one): written
// through that descriptor at its position, appending where it was opened to
// append, whatever is open there (a file, a pipe, a terminal). Anything else
// that exists (a device, a FIFO, a terminal): opened and written itself,
// with no temporary and no rename, as a shell's redirection would; a device
// is never replaced by a file.
//
// On Windows (output_file_win32.cpp) the pending file always has a name
// beside the target, and the devices written themselves are NUL, CON and
// the other DOS device names and every \\.\ name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orv::cli {

// The space a pending file takes when it is made: more than a run's JSON or
// a chart needs.
inline constexpr size_t ReservedBytes = 64 * 1024;

// How the pending file is kept.
enum class Pending {
  Unnamed,  // with no name where the file system can, else as Named
  Named,    // under a name beside the target, as on a file system without unnamed files
};

class PendingFile {
 public:
  // Creates the pending file beside target (or opens target itself, as
  // above). Throws std::runtime_error with "cannot write TARGET: REASON"
  // when it cannot be made ("cannot make a file beside it (REASON)" where
  // target is a file there), or when target is a directory.
  explicit PendingFile(std::string target, Pending pending = Pending::Unnamed);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Writes the bytes and puts the file in place. Throws std::runtime_error
  // as above when that fails; the pending file is gone then, and the target
  // as it was.
  void Commit(const std::string& bytes);

  const std::string& Target() const { return target_; }

 private:
  friend void CommitTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files);

  // Writes the bytes, with the earlier file's mode, and closes the file
  // (an unnamed one once it has a name); 0, or the reason it failed.
  int Write(const std::string& bytes);
  // Puts the written file in the target's place, with the signals held by
  // the caller; 0, or the reason it failed.
  int PutInPlace();
  void Discard();
  // The named file is gone or in place: no longer the signal owner's to remove.
  void Untrack();
  // The words for an error of this OS (errno on Linux, a Windows error code).
  static std::string Reason(int error);
  // Closes a descriptor; removes a file of the program's by its name.
  static void Close(int descriptor);
  static void Remove(const std::string& path);
  // CommitTogether's failure at files[failed]: every file discarded, and
  // thrown the message that names the one that failed and every other not
  // written (writing: while the files were written, before any was put in
  // place).
  // CommitTogether's steps for each file put in place: the earlier file in
  // its place kept under a second name, known to the signal owner (none
  // where nothing is there; 0, or the reason); the second name removed; the
  // earlier file put back from it, or the new file removed where there was
  // none.
  int KeepEarlier(std::string& kept, int& slot);
  static void RemoveSecondName(std::string& kept, int& slot);
  void TakeBack(std::string& kept, int& slot);
  // CommitTogether's first step: every file written (and closed), or
  // FailTogether at the first that cannot be.
  static void WriteTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files);
  [[noreturn]] static void FailTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files,
                                        size_t failed, int error, bool writing);

  std::string target_;     // as given, for messages
  std::string path_;       // the file replaced: the target, or where its links lead
  std::string temporary_;  // the pending file's name, while it has one
  int descriptor_ = -1;
  bool direct_ = false;    // the target itself is written
  bool unnamed_ = false;   // the pending file has no name (O_TMPFILE)
  int slot_ = -1;          // of the named file, among the pending files a signal removes
};

// Writes each file's bytes and puts every one in place, or none: when one
// cannot be put in place, those placed before it are taken back (their
// earlier files return). Throws std::runtime_error as above, naming the
// target that failed and then every other not written ("cannot write
// r.csv: Permission denied; r.json and r.md are not written either"). A
// device, FIFO or descriptor written itself cannot be taken back.
void CommitTogether(const std::vector<std::pair<PendingFile*, const std::string*>>& files);

// Writes every byte to the descriptor, again where a signal cut a write
// short; 0, or the errno of the write that failed (EIO where one wrote
// nothing).
int WriteAll(int descriptor, const std::string& bytes);

// Whether two targets name one file, links followed: the same file (device
// and inode) where both exist (for a descriptor's name, the file open on it),
// else the same absolute path.
bool SameFileTarget(const std::string& first, const std::string& second);

}  // namespace orv::cli
