// What every command does before and around its run: the kernel named on the
// command line, the planted fault of a test build, the one-line refusal, and
// the JSON delivered to its file or to standard output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/engine/kernel_table.h"
#include "cli/host/output_file.h"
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

// "orvmark: MESSAGE" on standard error; returns ExitRefused.
int Refuse(const std::string& message);

// A stress test or a scaling measurement is one run: a planted fault of run 1
// is planted in it.
std::optional<RowFault> PlantedFaultOfOneRun();

// "0,1,2,5".
std::string ProcessorList(const std::vector<int>& processors);

// "six-lane (SSE2)".
std::string KernelText(KernelId kernel);

// Flushes standard output; true, with one line on standard error (said once
// a process), when something written to it could not be. The command then
// ends with ExitReportLost, writing no file.
bool ReportLost();

// The JSON on standard output, or into its file: ExitValid when delivered,
// else (with one line on standard error) ExitReportLost when standard output
// could not take it, ExitRefused when the file could not be written.
int DeliverJson(const nlohmann::ordered_json& json, bool toStdout, PendingFile* file);

}  // namespace orv::cli
