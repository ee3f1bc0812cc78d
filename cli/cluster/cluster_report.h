// What orvmark-mpi's rank 0 makes of the ranks' results: the cluster's figure
// of each run, the table of ranks sorted slowest first, the lines naming a
// wrong scene by rank, host and processor, and the JSON
// (docs/result-format.md, "orvmark-mpi").
//
// Each rank sends rank 0 its own result as orvmark writes it (RunJson,
// StressJson, its "machine" object among its keys) with its rank and host
// added; the table is read from those documents, so a rank tells rank 0
// nothing the JSON does not hold.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cluster/node.h"
#include "cli/engine/result.h"
#include "cli/engine/validation.h"

namespace orv::cli {

// One rank's timed run as rank 0 gathers it: a record of plain numbers,
// the same layout on every rank of the job (one program, one build).
struct RankRunFigures {
  double seconds = 0;  // MPI_Wtime from the start barrier to its last scene
  double speed = 0;    // its own figure: iterations over its own time (orvmark's)
  uint64_t iterations = 0;
  int32_t valid = 0;
  int32_t unused = 0;
};

// A run of the whole cluster.
struct ClusterRunRecord {
  double seconds = 0;        // the longest rank's time
  uint64_t iterations = 0;   // every rank's together
  double speed = 0;          // iterations over the longest time, M iterations/s
  double sumOfRankSpeeds = 0;  // the ranks' own figures added up
  bool valid = false;        // every rank's counts exact
};

ClusterRunRecord ClusterRunOf(const std::vector<RankRunFigures>& ranks);

// A rank's own document: its result (RunJson or StressJson of orvmark) with
// "rank" and "host" added in front.
nlohmann::ordered_json RankJson(int rank, const std::string& host, const BenchmarkResult& result);

// The ranks' documents as rank 0 gathered them, in rank order.
std::vector<nlohmann::ordered_json> ParsedDocuments(const std::vector<std::string>& texts);

// A rank's line of the table, read from its document.
struct RankRow {
  int rank = 0;
  NodeFacts node;
  std::string kernel;
  int threads = 0;
  double speed = 0;   // run: the median of its runs; stress: the median of its complete passes (0: none)
  double ofSlowest = 0;  // speed over the slowest rank's, 1.0 for the slowest
  bool valid = false;
  int passes = 0;  // stress
  int errors = 0;  // stress: wrong scenes
  double elapsedSeconds = 0;  // stress: how long it ran
};

RankRow RankRowOf(const nlohmann::ordered_json& document);

// The rows sorted slowest first (ties by rank), each with its speed over the
// slowest's; a rank with no speed (no complete pass) comes first, at 0.
std::vector<RankRow> SlowestFirst(std::vector<RankRow> rows);

// Where a rank runs, a line for rank 0 to write under its header: "rank 2
// on HOST: processors 4-7 (4 threads)" (its affinity mask, in the list form
// of taskset -c), so that a rank bound where it should not be shows before
// any work.
std::string RankPlacementText(int rank, const std::string& host, const std::vector<int>& processors, int threads);

// "orvmark-mpi 0.54: 3 ranks, 3 runs of 10 passes of the eight scenes on
// every rank, after 1 untimed pass".
std::string ClusterRunHeaderText(const std::string& version, int ranks, int runs, int passes, int warmup);

// After the runs: the cluster's median and the sum of the ranks' own
// figures, the table of ranks slowest first, the first wrong sum of each
// rank that had one (read from its document), the verdict.
std::string ClusterRunSummaryText(const std::vector<ClusterRunRecord>& runs, const std::vector<RankRow>& slowestFirst,
                                  const std::vector<nlohmann::ordered_json>& documents, bool valid);

// "orvmark-mpi 0.54 stress test on 3 ranks" and the duration.
std::string ClusterStressHeaderText(const std::string& version, int ranks, std::chrono::seconds duration);

// After the stress test: how long it ran (the longest rank's time) of the
// duration and how it ended, the table of ranks, the passes and wrong scenes
// of all ranks together, the verdict.
std::string ClusterStressSummaryText(std::chrono::seconds duration, int stopSignal, const std::vector<RankRow>& rows,
                                     size_t wrongScenes, bool valid);

// The run's table: rank, host, processor, kernel, threads, median, over the
// slowest, valid.
std::string RunTableText(const std::vector<RankRow>& slowestFirst);

// The stress test's table: rank, host, processor, threads, passes, errors, median.
std::string StressTableText(const std::vector<RankRow>& rows);

// "run 2: 1234.5 M iterations/s for the cluster (... iterations in 2.345 s,
// the slowest rank's time); the ranks' own figures add up to 1240.2".
std::string ClusterRunText(int number, const ClusterRunRecord& run);

// A wrong scene of a stress test as a rank sends it to rank 0, and the line
// rank 0 writes of it: "rank 2 on HOST (PROCESSOR): wrong count: pass 1,
// scene 3: ...; row 100 on processor 5 (...)".
nlohmann::ordered_json RankWrongSceneJson(int rank, const NodeFacts& node, const WrongScene& mismatch);
std::string RankWrongSceneText(const nlohmann::ordered_json& wrongScene);

// rank 0's documents: the cluster's runs and their median, then every rank
// slowest first.
nlohmann::ordered_json ClusterRunJson(const std::string& version, const std::vector<ClusterRunRecord>& runs,
                                      const std::vector<RankRow>& slowestFirst,
                                      const std::vector<nlohmann::ordered_json>& documents);

// The stress test's: how it ended, the totals, every wrong scene by rank, every rank.
nlohmann::ordered_json ClusterStressJson(const std::string& version, int stopSignal,
                                         const std::vector<nlohmann::ordered_json>& wrongScenes,
                                         const std::vector<nlohmann::ordered_json>& documents);

}  // namespace orv::cli
