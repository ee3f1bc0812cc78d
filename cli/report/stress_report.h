// What a stress run found and how it tells it: a wrong scene as soon as it is
// seen, the progress line while it runs, and the summary at its end, as text
// and as JSON.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/engine/result.h"
#include "cli/engine/stress_run.h"
#include "cli/engine/validation.h"

namespace orv::cli {

// One line: pass, scene, expected and got, and the rows and processors to blame.
std::string MismatchText(const SceneMismatch& mismatch);

// The progress line: elapsed and remaining time, passes, the speed of the
// last pass (left out while it is 0: nothing measured yet), errors so far.
std::string StressProgressText(std::chrono::seconds elapsed, std::chrono::seconds duration, int passes,
                               double speed, int errors);

// The summary for people: how the run ended, passes, iterations, errors and
// the speed's minimum, median and maximum over the complete passes; where
// rows were wrong, how many on each processor. A pass is a run of the result
// (RunStress).
std::string StressSummaryText(const BenchmarkResult& result);

// The context block, then the stress run's own keys (docs/result-format.md).
nlohmann::ordered_json StressJson(const BenchmarkResult& result);

// The wrong scenes of a stress or scaling run (docs/result-format.md).
nlohmann::ordered_json MismatchesJson(const std::vector<SceneMismatch>& mismatches);

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string SignalName(int signal);

// 128 + the signal when one stopped the run, else 1 if any pass was wrong, else 0.
int StressExitCode(const BenchmarkResult& result);

}  // namespace orv::cli
