// A file a command writes at its end (a chart, a JSON report), opened before
// the run starts so that a path that cannot be written is refused before any
// work is done. It is written under a temporary name beside its target and
// renamed into place only when complete: a failed or abandoned run leaves
// neither a partial file nor a clobbered old one.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace orv::cli {

class OutputFile {
 public:
  // Opens the temporary file beside path; on failure returns null with the
  // reason in error.
  static std::unique_ptr<OutputFile> Open(const std::string& path, std::string& error);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return target_; }

  // Closes the temporary file and renames it to the target. False, with the
  // reason in error and nothing left behind, when writing had failed.
  bool Commit(std::string& error);

  // Writes text and commits.
  bool CommitText(const std::string& text, std::string& error);

 private:
  OutputFile() = default;
  std::string target_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

}  // namespace orv::cli
