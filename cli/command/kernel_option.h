// --kernel, as every command takes it: the names it accepts, its help, its
// check while the line is parsed, and the kernel it chooses once the
// processor's instruction sets are known.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "kernels/kernel_choice.h"

namespace orv::cli {

// The kernel a command line names ("auto": the widest tested kernel built in
// that this processor runs). Throws std::runtime_error with the reason for
// one that is unknown, not built in or not runnable here.
KernelId ChooseKernel(const std::string& name);

// What --kernel accepts: "auto" and the name of every kernel built in, widest first.
std::vector<std::string> KernelNames();

// --kernel's help: "auto (the widest kernel this processor runs), avx512, avx2, six-lane, pair or portable".
std::string KernelOptionHelp();

// --kernel's check: "auto" and the name of every kernel pass (one this
// processor cannot run, of another architecture too, is refused by
// ChooseKernel with its reason); any other name fails as CLI11's IsMember
// would, "NAME not in {auto,...}" with the names of KernelNames.
CLI::Validator KernelNameCheck();

// --list-kernels, hidden from the help, for the shell's completion of
// --kernel (completion/orvmark.bash): "auto" and every kernel built in that
// this processor runs, one name a line, widest first. Those it cannot run are
// left out: --kernel would refuse them here. Its flag ends the parse by
// throwing KernelListingAsked, before any check of what else is given
// (a command is required, for one), as --version does.
struct KernelListingAsked : CLI::Success {};
void AddKernelListing(CLI::App& app);
std::string KernelListing();

}  // namespace orv::cli
