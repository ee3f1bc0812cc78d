// The arguments on Linux: argv, whose bytes are already the text.
#include "cli/host/command_line.h"

namespace orv::cli {

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace orv::cli
