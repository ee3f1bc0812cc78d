// The run command's report for people, in the manner of a micro-benchmark's
// console output: a header on what ran where, a line per run as it ends,
// then the median and the spread, and whether every count was right.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/engine/result.h"

namespace orv::cli {

// One line per fact: program and version, processor, the machine's short
// form, logical processors, threads (and, with oneCoreToo, the one-core
// runs after them), kernel, workload; then the table's head. result.runs may
// still be empty.
void PrintHeader(std::ostream& out, const BenchmarkResult& result, bool oneCoreToo = false);

// The line of run `number` (from 1) named prefix + number ("run 2",
// "one-core 2"), and a line per wrong sum under it.
void PrintRun(std::ostream& out, const std::string& prefix, int number, const RunRecord& run);

// The median, min and max of the runs' speeds, their spread; with one-core
// runs their figures and the ratio of the two; the iterations per cycle per
// processor at the clock measured; the verdict.
void PrintSummary(std::ostream& out, const BenchmarkResult& result);

// "pass 3, scene 5: expected 47,006,478, got 47,006,479" (or "pass 3, all scenes: ...").
std::string WrongSumText(const WrongSum& wrongSum);

// The first wrong run, every processor's figure first as it ran first, and
// its first wrong sum (FirstWrongSum): "run 2 is invalid: pass 3, scene 5:
// ..." or "one-core run 1 is invalid: ..." ("one-core run on an efficient
// core 1 is invalid: ..." on a machine of several kinds); "" for a valid
// result.
std::string InvalidRunText(const BenchmarkResult& result);

// "performance cores 71 % (16 processors), efficient cores 29 % (16
// processors)": each kind's share of the work (WorkByKind), to the per cent.
std::string WorkByKindText(const std::vector<KindWork>& work);

}  // namespace orv::cli
