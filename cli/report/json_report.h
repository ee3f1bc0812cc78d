// The reports for scripts: every JSON document orvmark writes, one object per
// command, each beginning with the same context block. Every key, its type
// and its meaning: docs/result-format.md. Keys keep their order in the text.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "cli/engine/result.h"
#include "cli/report/comparison.h"

namespace orv::cli {

// The version of the format every result is written in, its `format` key,
// orvmark-mpi's too. It goes up when a key is removed or changes its
// meaning, not when one is added. 2: stress's speeds in the three numbers
// run has (its object `million_iterations_per_second` gone), orvmark-mpi
// stress's `ranks` a count as run's (its ranks' results in
// `ranks_by_number`), and orvmark-mpi results with a `format`.
inline constexpr int ResultFormat = 2;
// The oldest format compare reads: 1, whose results it reads as today's.
inline constexpr int OldestReadFormat = 1;

// The machine object: every fact, null where the system tells none.
nlohmann::ordered_json MachineJson(const MachineFacts& machine);

// The context block: program, format, version, processor, command, kernel,
// machine.
nlohmann::ordered_json ContextJson(const ResultContext& context);

// The run command's result: the context, then the processors, the workload,
// every run and the spread of their speeds.
nlohmann::ordered_json RunJson(const BenchmarkResult& result);

// The stress test's: the context, then how it ended, its passes, errors and
// speeds, every wrong scene and the wrong rows by processor.
nlohmann::ordered_json StressJson(const BenchmarkResult& result);

// The scaling measurement's: the context, then a row per thread count
// measured in full and every wrong scene.
nlohmann::ordered_json ScalingJson(const BenchmarkResult& result);

// The wrong scenes of a stress or scaling run, each with its wrong rows.
nlohmann::ordered_json WrongScenesJson(const std::vector<WrongScene>& wrongScenes);

// The result of any command (by its context's command): RunJson, StressJson
// or ScalingJson.
nlohmann::ordered_json ResultJson(const BenchmarkResult& result);

// The comparison of stored results: each with its speeds and, after the
// first, its comparison against the first (comparisons[i - 1] of results[i]).
nlohmann::ordered_json ComparisonJson(const std::vector<StoredResult>& results,
                                      const std::vector<Comparison>& comparisons, const std::string& version);

}  // namespace orv::cli
