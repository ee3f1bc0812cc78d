// What a command found, as every report reads it: the context of the run
// (the same for every command) and what was measured. The JSON that mirrors
// it is described, key by key, in docs/result-format.md.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/engine/validation.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

// What ran where: the head of every report and of every JSON document.
struct ResultContext {
  std::string command;    // "run", "stress" or "scaling"
  std::string version;    // of orvmark
  std::string processor;  // its brand
  KernelId kernel = KernelId::SixLane;
};

struct RunRecord {
  int64_t nanoseconds;
  uint64_t iterations;  // every count of the run
  std::vector<Mismatch> mismatches;

  bool Valid() const { return mismatches.empty(); }
  double Seconds() const { return static_cast<double>(nanoseconds) * 1e-9; }
  double MillionIterationsPerSecond() const;  // MillionsPerSecond of the run
};

// The timed runs of the run command.
struct BenchmarkResult {
  ResultContext context;
  int availableProcessors;  // what this process may use: affinity mask and quota
  int usedProcessors;       // distinct processors the workers were bound to
  std::optional<int> quotaProcessors;
  int threads;
  int passes;
  std::vector<RunRecord> runs;

  uint64_t ExpectedIterations() const;
  // The count of one run: the first that is not as expected, else the expected.
  uint64_t Iterations() const;
  bool Valid() const;
  std::vector<double> Speeds() const;  // million iterations per second, run by run
};

}  // namespace orv::cli
