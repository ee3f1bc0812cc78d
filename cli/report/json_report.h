// The reports for scripts: one JSON object per command, each beginning with
// the same context block. Every key, its type and its meaning:
// docs/result-format.md. Keys keep their order in the text.
#pragma once

#include <nlohmann/json.hpp>

#include "cli/engine/result.h"

namespace orv::cli {

// The machine object: every fact, null where the system tells none.
nlohmann::ordered_json MachineJson(const MachineFacts& machine);

// The context block: program, version, processor, command, kernel, machine.
nlohmann::ordered_json ContextJson(const ResultContext& context);

// The run command's result: the context, then the processors, the workload,
// every run and the spread of their speeds.
nlohmann::ordered_json RunJson(const BenchmarkResult& result);

// The result of any command (by its context's command): RunJson, StressJson
// or ScalingJson.
nlohmann::ordered_json ResultJson(const BenchmarkResult& result);

}  // namespace orv::cli
