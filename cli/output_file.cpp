/*
 * Writes to a randomly named file beside the target. Commit, called once at the end, closes that
 * file and renames it over the target. stream_ and temporary_ record what is still to be cleaned
 * up, and the destructor releases whatever they hold.
 */
#include "cli/output_file.h"

#include <cerrno>
#include <cstring>
#include <random>

namespace orv::cli {

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, std::string& error) {
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->target_ = path;
  std::random_device entropy;
  for (int attempt = 0; attempt < 16 && !file->stream_; ++attempt) {
    file->temporary_ = path + ".tmp" + std::to_string(entropy() % 1000000u);
    file->stream_ = std::fopen(file->temporary_.c_str(), "wbx");  // never an existing file
    if (!file->stream_ && errno != EEXIST) break;
  }
  if (!file->stream_) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    // The name may belong to a file that was there before, so the destructor must not remove it.
    file->temporary_.clear();
    return nullptr;
  }
  return file;
}

OutputFile::~OutputFile() {
  if (stream_) std::fclose(stream_);
  if (!temporary_.empty()) std::remove(temporary_.c_str());
}

bool OutputFile::Commit(std::string& error) {
  errno = 0;
  const bool written = std::ferror(stream_) == 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!written || !closed || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = "cannot write " + target_ + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    std::remove(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  temporary_.clear();
  return true;
}

bool OutputFile::CommitText(const std::string& text, std::string& error) {
  // A short write needs no check here: it sets the stream's error flag, which Commit tests.
  std::fwrite(text.data(), 1, text.size(), stream_);
  return Commit(error);
}

}  // namespace orv::cli
