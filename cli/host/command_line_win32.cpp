// The arguments on Windows: the wide command line split as the C runtime
// splits it (CommandLineToArgvW) and converted to UTF-8. argv as a
// fallback where the split fails.
#include <windows.h>

#include <shellapi.h>

#include "cli/host/command_line.h"
#include "cli/host/windows_text.h"

namespace orv::cli {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8Text(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace orv::cli
