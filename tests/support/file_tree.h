// A root directory of files made for one test case (a few files of /proc and
// /sys, each written as given) in the temporary directory, removed with the
// object.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace orv::test_files {

class FakeRoot {
 public:
  explicit FakeRoot(const std::map<std::string, std::string>& files) {
    root_ = std::filesystem::temp_directory_path() /
            ("orvmark-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(root_);
    for (const auto& [path, text] : files) {
      std::filesystem::create_directories((root_ / path).parent_path());
      std::ofstream(root_ / path) << text;
    }
  }
  ~FakeRoot() { std::filesystem::remove_all(root_); }
  FakeRoot(const FakeRoot&) = delete;
  FakeRoot& operator=(const FakeRoot&) = delete;
  const std::filesystem::path& Path() const { return root_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path root_;
};

}  // namespace orv::test_files
