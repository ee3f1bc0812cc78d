// The program's arguments as UTF-8 text, whatever the system's code page.
#pragma once

#include <string>
#include <vector>

namespace orv::cli {

// The arguments, the program's name first: on Linux argv as it is; on
// Windows the wide command line (GetCommandLineW, split by
// CommandLineToArgvW) converted to UTF-8, as argv holds only what the
// process's code page can.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace orv::cli
