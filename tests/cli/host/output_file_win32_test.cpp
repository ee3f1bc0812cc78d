// The file written whole, on Windows (under Wine): the pending file beside
// the target with its reserve taken, put in place whole; an existing file
// replaced with its attributes (a read-only one too, as Linux replaces a
// file without write permission); targets that cannot be written refused
// at once with Linux's words; devices written through, nothing left beside
// them; CommitTogether taking back what it had put in place; a UTF-8 name
// written and read back; the file read whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/host/input_file.h"
#include "cli/host/output_file.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

// A path's UTF-8, and the path of UTF-8 text.
std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// Each case in an empty directory of its own, removed after.
class WindowsOutputFiles : public testing::Test {
 protected:
  WindowsOutputFiles() {
    std::random_device entropy;
    root_ = fs::temp_directory_path() / ("orvmark-win-output-" + std::to_string(entropy()));
    fs::create_directories(root_);
  }
  ~WindowsOutputFiles() override {
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // The names in the directory, as UTF-8.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.push_back(Utf8Of(entry.path().filename()));
    return names;
  }
  // A path in the directory as the program is given it: UTF-8.
  std::string Path(const std::string& name) const { return Utf8Of(root_ / PathOf(name)); }
  static std::string Read(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(PathOf(path), std::ios::binary) << text;
  }
  static DWORD Attributes(const std::string& path) { return GetFileAttributesW(PathOf(path).c_str()); }

  fs::path root_;
};

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST_F(WindowsOutputFiles, PendingFileBesideTheTargetPutInPlaceWhole) {
  const std::string target = Path("result.json");
  {
    PendingFile file(target);
    const std::vector<std::string> pending = Names();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].rfind(".result.json.", 0), 0u) << pending[0];
    // The reserve is taken when the file is made, so a full disk shows then.
    EXPECT_EQ(fs::file_size(root_ / pending[0]), ReservedBytes);
    EXPECT_FALSE(fs::exists(PathOf(target)));
  }
  EXPECT_TRUE(Names().empty()) << "an uncommitted file is removed";
  PendingFile file(target);
  file.Commit("{\"valid\": true}\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"result.json"});
  // The bytes as given: no "\r\n", nothing of the reserve left.
  EXPECT_EQ(Read(target), "{\"valid\": true}\n");
}

// An existing file is replaced whole and keeps its attributes: a read-only
// one is replaced and stays read-only, a hidden one stays hidden.
TEST_F(WindowsOutputFiles, ExistingFileReplacedKeepingItsAttributes) {
  const struct {
    const char* what;
    DWORD attributes;
  } Cases[] = {
      {"plain", FILE_ATTRIBUTE_NORMAL},
      {"read-only", FILE_ATTRIBUTE_READONLY},
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
  };
  const std::string target = Path("r.json");
  for (const auto& c : Cases) {
    for (const bool together : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (together ? ", together" : ", alone"));
      SetFileAttributesW(PathOf(target).c_str(), FILE_ATTRIBUTE_NORMAL);
      Write(target, std::string(100000, 'e'));
      ASSERT_TRUE(SetFileAttributesW(PathOf(target).c_str(), c.attributes));
      PendingFile file(target);
      const std::string text = "replaced\n";
      if (together) {
        CommitTogether({{&file, &text}});
      } else {
        file.Commit(text);
      }
      EXPECT_EQ(Read(target), text);
      const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
      EXPECT_EQ(Attributes(target) & kept, c.attributes & kept);
      EXPECT_EQ(Names(), std::vector<std::string>{"r.json"});
    }
  }
}

// Refused when the file is made, before any work, in Linux's words, with
// nothing made.
TEST_F(WindowsOutputFiles, TargetsThatCannotBeWrittenRefusedAtOnce) {
  const std::string missing = Path("missing") + "\\result.json";
  EXPECT_EQ(MessageOf([&] { PendingFile file(missing); }),
            "cannot write " + missing + ": No such file or directory");
  fs::create_directory(root_ / "out");
  EXPECT_EQ(MessageOf([&] { PendingFile file(Path("out")); }), "cannot write " + Path("out") + ": Is a directory");
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});
  EXPECT_TRUE(fs::is_empty(root_ / "out"));
}

// NUL, in any directory and by its \\.\ name, is written itself: nothing is
// made beside it, and committing writes through it.
TEST_F(WindowsOutputFiles, NullDeviceWrittenThroughNothingBesideIt) {
  const std::string dir = Utf8Of(root_) + "\\";
  for (const std::string& target : {std::string("NUL"), std::string("nul"), dir + "NUL", std::string("\\\\.\\NUL")}) {
    SCOPED_TRACE(target);
    PendingFile file(target);
    EXPECT_TRUE(Names().empty());
    file.Commit(std::string(200000, 'x'));
    EXPECT_TRUE(Names().empty());
  }
  // Together with a file: the file is put in place, the device written.
  PendingFile device("NUL");
  PendingFile json(Path("r.json"));
  const std::string text = "text\n";
  CommitTogether({{&device, &text}, {&json, &text}});
  EXPECT_EQ(Names(), std::vector<std::string>{"r.json"});
}

// When one file cannot be put in place (a directory made in its place
// since), the ones put in place before it are taken back: their earlier
// files return (a read-only one too), a new one is gone, and the message
// names every file not written.
TEST_F(WindowsOutputFiles, CommitTogetherTakesBackWhatItHadPutInPlace) {
  const std::string earlier = Path("a.json");
  const std::string readOnly = Path("b.md");
  const std::string fresh = Path("c.csv");
  const std::string blocked = Path("d.txt");
  Write(earlier, "earlier a");
  Write(readOnly, "earlier b");
  ASSERT_TRUE(SetFileAttributesW(PathOf(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
  PendingFile a(earlier);
  PendingFile b(readOnly);
  PendingFile c(fresh);
  PendingFile d(blocked);
  fs::create_directory(PathOf(blocked));
  const std::string text = "new\n";
  const std::string message = MessageOf([&] { CommitTogether({{&a, &text}, {&b, &text}, {&c, &text}, {&d, &text}}); });
  EXPECT_EQ(message, "cannot write " + blocked + ": Is a directory; " + earlier + ", " + readOnly + " and " + fresh +
                         " are not written either");
  EXPECT_EQ(Read(earlier), "earlier a");
  EXPECT_EQ(Read(readOnly), "earlier b");
  EXPECT_NE(Attributes(readOnly) & FILE_ATTRIBUTE_READONLY, 0u);
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.json", "b.md", "d.txt"}));
}

// A name with characters of no ANSI code page: written under that very
// name (as Windows lists it) and read back by it.
TEST_F(WindowsOutputFiles, Utf8NameWrittenAndReadBack) {
  const std::string name = "r\xC3\xA9sultat \xC3\x97 \xCE\xB1\xCE\xB2 \xE6\xB8\xAC.json";  // résultat × αβ 測.json
  const std::string target = Path(name);
  PendingFile file(target);
  file.Commit("{}\n");
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((root_ / L"r*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  EXPECT_EQ(std::wstring(found.cFileName), L"r\u00e9sultat \u00d7 \u03b1\u03b2 \u6e2c.json");
  std::string error;
  EXPECT_EQ(ReadWholeFile(target, error).value_or("unread: " + error), "{}\n");
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

TEST_F(WindowsOutputFiles, FileReadWholeOrItsReason) {
  std::string error;
  EXPECT_FALSE(ReadWholeFile(Path("missing.json"), error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(ReadWholeFile(Utf8Of(root_), error));
  EXPECT_EQ(error, "Is a directory");
  Write(Path("big.json"), std::string(LargestInputFile + 1, ' '));
  EXPECT_FALSE(ReadWholeFile(Path("big.json"), error));
  EXPECT_EQ(error, "larger than 16 MiB");
}

// One file by two spellings (case, separators, a relative path), and two
// files apart.
TEST_F(WindowsOutputFiles, SameFileByAnySpelling) {
  Write(Path("r.json"), "x");
  fs::current_path(root_);
  EXPECT_TRUE(SameFileTarget(Path("r.json"), "R.JSON"));
  EXPECT_TRUE(SameFileTarget(root_.generic_string() + "/r.json", Path("r.json")));
  EXPECT_TRUE(SameFileTarget("new.csv", Path("NEW.csv")));  // neither exists yet
  EXPECT_TRUE(SameFileTarget("NUL", "nul"));
  EXPECT_FALSE(SameFileTarget("r.json", "s.json"));
  EXPECT_FALSE(SameFileTarget("r.json", "NUL"));
  fs::current_path(fs::temp_directory_path());
}

}  // namespace
}  // namespace orv::cli
