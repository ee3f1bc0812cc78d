// How a stress run tells people what it does and finds: its header, a wrong
// scene as soon as it is seen, the progress line while it runs, and the
// summary at its end (its JSON is json_report's).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/engine/result.h"
#include "cli/engine/validation.h"

namespace orv::cli {

// What runs where: program and version, processor, machine, kernel, the
// threads and the processors they run on (worker i on processors[i % size]),
// the duration.
std::string StressHeaderText(const ResultContext& context, const std::vector<int>& processors);

// One line: pass, scene, expected and got, and the rows and processors to
// blame, each processor with its kind of core ("processor 17 (efficient)")
// where the machine has several.
std::string WrongSceneText(const WrongScene& wrongScene, const MachineFacts& machine = {});

// "processor 17 (efficient)", "processor 3" on a machine of one kind, "an
// unknown processor" for -1.
std::string ProcessorOfKindText(int processor, const MachineFacts& machine);

// The progress line: elapsed and remaining time, passes, the speed of the
// last pass (left out while it is 0: nothing measured yet), errors so far.
std::string StressProgressText(std::chrono::seconds elapsed, std::chrono::seconds duration, int passes,
                               double speed, int errors);

// The summary for people: how the run ended, passes, iterations, errors and
// the speed's minimum, median and maximum over the complete passes; where
// rows were wrong, how many on each processor; the verdict. A pass is a run
// of the result (RunStress).
std::string StressSummaryText(const BenchmarkResult& result);

}  // namespace orv::cli
