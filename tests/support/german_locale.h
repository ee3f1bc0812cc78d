// A locale that writes decimals with a comma, for tests that numbers meant
// for files keep their '.': de_DE.UTF-8 where the system has it, else made
// with localedef (from the system's locale sources) in a directory of the
// test's own and found through LOCPATH.
#pragma once

#include <locale.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orv::test_locale {

inline constexpr const char* German = "de_DE.UTF-8";

// Whether the locale can be had in this process, LOCPATH as it is now.
inline bool Loadable() {
  const locale_t german = newlocale(LC_ALL_MASK, German, static_cast<locale_t>(nullptr));
  if (german == static_cast<locale_t>(nullptr)) return false;
  freelocale(german);
  return true;
}

// The environment words a program needs for the German locale
// ("LC_ALL=de_DE.UTF-8", with "LOCPATH=DIR" in front where it was made in
// dir), or "" when it cannot be had. Where it was made, this process's
// LOCPATH points there too.
inline std::string Environment(const std::filesystem::path& dir) {
  if (Loadable()) return std::string("LC_ALL=") + German;
  const std::filesystem::path made = dir / "locales";
  std::filesystem::create_directories(made);
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (made / German).string() + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "";
  setenv("LOCPATH", made.c_str(), 1);
  if (!Loadable()) return "";
  return "LOCPATH=" + made.string() + " LC_ALL=" + German;
}

}  // namespace orv::test_locale
