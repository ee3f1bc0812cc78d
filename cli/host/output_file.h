// A file written whole or not at all: opened under a temporary name in its
// target's directory before any work is done, so that a path that cannot be
// written is known at once, and renamed into place only when complete. A
// file never committed is removed, also when the program is ended by
// SIGINT, SIGTERM or SIGHUP while it is pending.
#pragma once

#include <string>

namespace orv::cli {

class PendingFile {
 public:
  // Creates the temporary file beside target. Throws std::runtime_error
  // with "cannot write TARGET: REASON" when it cannot be made, or when
  // target is a directory.
  explicit PendingFile(std::string target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Writes the text and renames the file to its target. Throws
  // std::runtime_error as above when that fails; the temporary is gone then.
  void Commit(const std::string& text);

 private:
  std::string target_;
  std::string temporary_;
  int descriptor_ = -1;
};

}  // namespace orv::cli
