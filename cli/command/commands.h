// What orvmark's two commands do, from parsed options to exit code.
#pragma once

#include <string>

#include "cli/command/options.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

inline constexpr int ExitValid = 0;
inline constexpr int ExitInvalid = 1;  // a count was wrong; the report and JSON are written
inline constexpr int ExitRefused = 2;  // bad input or a file that cannot be written; nothing is written

// The kernel a command line names ("auto": the widest tested kernel built in
// that this processor runs). Throws std::runtime_error with the reason for
// one that is unknown, not built in or not runnable here.
KernelId ChooseKernel(const std::string& name);

// The timed runs, their reports and the JSON. ProcessorInstructionSets must
// be filled.
int RunCommand(const RunOptions& options, const std::string& version);

// The processor, the kernels it can run, the processors this process may use.
int InfoCommand(const std::string& version);

}  // namespace orv::cli
