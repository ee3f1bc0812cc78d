/*
 * Reduces what the ranks sent to the cluster's figures, and words them as text and JSON. Timed
 * runs arrive as plain records that ClusterRunOf combines; the rest arrives as JSON documents,
 * which are parsed, read into RankRows and, for a run, sorted before the tables and summaries are
 * made. The functions share no state and write nothing themselves: they return strings or JSON for
 * the caller to deliver. Documents must stay in rank order, because ClusterRunJson finds a rank's
 * document by its index.
 */
#include "cli/cluster/cluster_report.h"

#include <algorithm>
#include <cstdio>

#include "cli/engine/statistics.h"
#include "cli/host/signals.h"
#include "cli/report/json_report.h"
#include "cli/report/run_report.h"
#include "cli/report/stress_report.h"
#include "cli/report/text_format.h"

namespace orv::cli {

// The ranks' iterations are added up but divided by the longest time, so a slow rank holds the
// whole figure back. Two ranks with 1,000,000,000 iterations each, in 2 s and 2.5 s, give
// 2,000,000,000 / 2.5 * 1e-6 = 800 M iterations/s, though their own figures of 500 and 400 add up
// to 900.
ClusterRunRecord ClusterRunOf(const std::vector<RankRunFigures>& ranks) {
  ClusterRunRecord run;
  // No ranks at all is not a valid run; otherwise one rank with a wrong count makes the run
  // invalid.
  run.valid = !ranks.empty();
  for (const RankRunFigures& r : ranks) {
    run.seconds = std::max(run.seconds, r.seconds);
    run.iterations += r.iterations;
    run.sumOfRankSpeeds += r.speed;
    run.valid = run.valid && r.valid != 0;
  }
  // With no time measured the speed is 0 rather than a division by zero.
  run.speed = run.seconds > 0 ? static_cast<double>(run.iterations) / run.seconds * 1e-6 : 0;
  return run;
}

// An ordered_json keeps keys in the order they were added, so rank and host come before the
// result's own keys. A key of the result named "rank" or "host" would replace the value set here.
nlohmann::ordered_json RankJson(int rank, const std::string& host, const BenchmarkResult& result) {
  nlohmann::ordered_json document{{"rank", rank}, {"host", host}};
  const nlohmann::ordered_json own = ResultJson(result);
  for (auto it = own.begin(); it != own.end(); ++it) document[it.key()] = *it;
  return document;
}

// The order of the texts is kept, so texts gathered by rank give documents indexed by rank. A text
// that is not JSON throws.
std::vector<nlohmann::ordered_json> ParsedDocuments(const std::vector<std::string>& texts) {
  std::vector<nlohmann::ordered_json> documents;
  for (const std::string& text : texts) documents.push_back(nlohmann::ordered_json::parse(text));
  return documents;
}

// Reads with at(), so a missing key throws instead of quietly giving a default. The fields that
// only stress fills stay 0 for a run, and ofSlowest stays 0 until SlowestFirst has seen all the
// rows.
RankRow RankRowOf(const nlohmann::ordered_json& document) {
  RankRow row;
  row.rank = document.at("rank").get<int>();
  row.node = NodeOfDocument(document);
  row.kernel = document.at("kernel").get<std::string>();
  row.threads = document.at("threads").get<int>();
  row.valid = document.at("valid").get<bool>();
  if (document.at("command") == "stress") {
    // The median may be null here, when there is no speed to report; it becomes 0, which
    // StressTableText shows as "-". A run's median, read below, must be a number.
    const auto& speed = document.at("median_million_iterations_per_second");
    row.speed = speed.is_null() ? 0 : speed.get<double>();
    row.passes = document.at("passes").get<int>();
    row.errors = document.at("errors").get<int>();
    row.elapsedSeconds = document.at("elapsed_seconds").get<double>();
  } else {
    row.speed = document.at("median_million_iterations_per_second").get<double>();
  }
  return row;
}

// Speeds of 500 and 400 come back as 400 with ofSlowest 1.0, then 500 with 1.25. Where the slowest
// speed is 0 there is nothing to divide by, and every row gets 0, not only the first.
std::vector<RankRow> SlowestFirst(std::vector<RankRow> rows) {
  // std::sort does not keep equal elements in order, so the rank decides ties and the same figures
  // give the same table.
  std::sort(rows.begin(), rows.end(), [](const RankRow& a, const RankRow& b) {
    return a.speed != b.speed ? a.speed < b.speed : a.rank < b.rank;
  });
  const double slowest = rows.empty() ? 0 : rows.front().speed;
  for (RankRow& row : rows) row.ofSlowest = slowest > 0 ? row.speed / slowest : 0;
  return rows;
}

namespace {

// The widths of the host and processor columns: their longest entry.
size_t Widest(const std::vector<RankRow>& rows, std::string NodeFacts::*field, size_t heading) {
  // Starting from the heading's length (4 for "host", 9 for "processor") keeps the heading from
  // overrunning a column of short names. Lengths are in bytes, as printf counts its widths.
  size_t widest = heading;
  for (const RankRow& row : rows) widest = std::max(widest, (row.node.*field).size());
  return widest;
}

}  // namespace

// The line ends with its own newline, since rank 0 writes the gathered lines one after another as
// they are. An empty list means that the processors could not be told, not that there are none.
std::string RankPlacementText(int rank, const std::string& host, const std::vector<int>& processors, int threads) {
  const std::string where = processors.empty() ? "processors unknown"
                            : processors.size() == 1 ? "processor " + RangeList(processors)
                                                     : "processors " + RangeList(processors);
  return "rank " + std::to_string(rank) + " on " + host + ": " + where + " (" +
         Counted(static_cast<uint64_t>(threads), "thread", "threads") + ")\n";
}

std::string ClusterRunHeaderText(const std::string& version, int ranks, int runs, int passes, int warmup) {
  std::string text = "orvmark-mpi " + version + ": " + Counted(static_cast<uint64_t>(ranks), "rank", "ranks") + ", " +
                     Counted(static_cast<uint64_t>(runs), "run", "runs") + " of " +
                     Counted(static_cast<uint64_t>(passes), "pass", "passes") + " of the eight scenes on every rank";
  if (warmup > 0) text += ", after " + Counted(static_cast<uint64_t>(warmup), "untimed pass", "untimed passes");
  return text + "\n";
}

// The table follows the speed, but the lines on wrong counts follow the order of the documents.
// The verdict is the caller's valid and is not worked out again from the runs.
std::string ClusterRunSummaryText(const std::vector<ClusterRunRecord>& runs, const std::vector<RankRow>& slowestFirst,
                                  const std::vector<nlohmann::ordered_json>& documents, bool valid) {
  std::vector<double> speeds;
  std::vector<double> sums;
  for (const ClusterRunRecord& run : runs) {
    speeds.push_back(run.speed);
    sums.push_back(run.sumOfRankSpeeds);
  }
  char line[256];
  std::snprintf(line, sizeof line, "\nCluster:  median %.1f M iterations/s; the ranks' own figures add up to %.1f\n",
                Median(speeds), Median(sums));
  std::string text = line;
  text += "\nRanks, slowest first:\n" + RunTableText(slowestFirst) + "\n";
  // The first wrong sum of each rank that had one.
  for (const nlohmann::ordered_json& document : documents) {
    for (const auto& run : document.at("runs")) {
      if (run.at("valid").get<bool>()) continue;
      std::vector<WrongSum> wrong;
      for (const auto& m : run.at("mismatches")) {
        // A null scene stands for a sum over all the scenes of a pass, and is turned back into the
        // AllScenes marker that WrongSumText is given.
        wrong.push_back({m.at("pass").get<int>(), m.at("scene").is_null() ? WrongSum::AllScenes : m.at("scene").get<int>(),
                         m.at("expected").get<uint32_t>(), m.at("got").get<uint32_t>()});
      }
      const NodeFacts node = NodeOfDocument(document);
      text += "wrong count on rank " + std::to_string(document.at("rank").get<int>()) + " on " + node.host + " (" +
              node.processor + "): " + WrongSumText(FirstWrongSum(wrong)) + "\n";
      // One line for a rank is enough: its later runs are not looked at once a wrong one is found.
      break;
    }
  }
  text += valid ? "Result:   every count exact on every rank\n" : "Result:   WRONG COUNTS\n";
  return text;
}

std::string ClusterStressHeaderText(const std::string& version, int ranks, std::chrono::seconds duration) {
  return "orvmark-mpi " + version + " stress test on " + Counted(static_cast<uint64_t>(ranks), "rank", "ranks") +
         "\nDuration:   " + ClockText(duration) + ", every scene checked on every rank\n";
}

// The ranks ran side by side, so the time shown is the longest of theirs, while their passes are
// added up. The count of wrong scenes comes from the caller; the rows only tell how many ranks had
// any. A stopSignal of 0 means that no signal ended the test.
std::string ClusterStressSummaryText(std::chrono::seconds duration, int stopSignal, const std::vector<RankRow>& rows,
                                     size_t wrongScenes, bool valid) {
  int passes = 0;
  int ranksWrong = 0;
  double elapsed = 0;
  for (const RankRow& row : rows) {
    passes += row.passes;
    if (row.errors > 0) ++ranksWrong;
    elapsed = std::max(elapsed, row.elapsedSeconds);
  }
  // The cast drops the fraction: 59.9 s elapsed is shown as 59 s.
  return "\nStress test on " + Counted(rows.size(), "rank", "ranks") + ", " +
         ClockText(std::chrono::seconds(static_cast<long long>(elapsed))) + " of " + ClockText(duration) +
         (stopSignal ? ", stopped by " + SignalName(stopSignal) : std::string()) + "\n" + StressTableText(rows) +
         "Passes:     " + std::to_string(passes) + " on all ranks together\n" +
         "Errors:     " + Counted(wrongScenes, "wrong scene", "wrong scenes") + " on " +
         Counted(static_cast<uint64_t>(ranksWrong), "rank", "ranks") + "\n" +
         (valid ? "Result:     every count exact on every rank\n" : "Result:     WRONG COUNTS\n");
}

// Heading and rows use the same widths, and must be changed together. The percentage is printed in
// 9 places plus its sign, which fills the 10 of its heading; an ofSlowest of 1.25 reads 125.0%.
std::string RunTableText(const std::vector<RankRow>& rows) {
  const int host = static_cast<int>(Widest(rows, &NodeFacts::host, 4));
  const int processor = static_cast<int>(Widest(rows, &NodeFacts::processor, 9));
  char line[512];
  std::snprintf(line, sizeof line, "%5s  %-*s  %-*s  %-8s  %7s  %14s  %10s  %s\n", "rank", host, "host", processor,
                "processor", "kernel", "threads", "M iterations/s", "of slowest", "valid");
  std::string text = line;
  for (const RankRow& r : rows) {
    std::snprintf(line, sizeof line, "%5d  %-*s  %-*s  %-8s  %7d  %14.1f  %9.1f%%  %s\n", r.rank, host,
                  r.node.host.c_str(), processor, r.node.processor.c_str(), r.kernel.c_str(), r.threads, r.speed,
                  r.ofSlowest * 100, r.valid ? "yes" : "NO");
    text += line;
  }
  return text;
}

std::string StressTableText(const std::vector<RankRow>& rows) {
  const int host = static_cast<int>(Widest(rows, &NodeFacts::host, 4));
  const int processor = static_cast<int>(Widest(rows, &NodeFacts::processor, 9));
  char line[512];
  std::snprintf(line, sizeof line, "%5s  %-*s  %-*s  %7s  %6s  %6s  %14s\n", "rank", host, "host", processor,
                "processor", "threads", "passes", "errors", "M iterations/s");
  std::string text = line;
  for (const RankRow& r : rows) {
    // The speed is made into text first, so that the column can hold either a number or the "-" of
    // a rank without one.
    char speed[32] = "-";
    if (r.speed > 0) std::snprintf(speed, sizeof speed, "%.1f", r.speed);
    std::snprintf(line, sizeof line, "%5d  %-*s  %-*s  %7d  %6d  %6d  %14s\n", r.rank, host, r.node.host.c_str(),
                  processor, r.node.processor.c_str(), r.threads, r.passes, r.errors, speed);
    text += line;
  }
  return text;
}

std::string ClusterRunText(int number, const ClusterRunRecord& run) {
  char line[256];
  std::snprintf(line, sizeof line,
                "run %d: %.1f M iterations/s for the cluster (%s iterations in %.3f s, the slowest rank's time); "
                "the ranks' own figures add up to %.1f%s\n",
                number, run.speed, Grouped(run.iterations).c_str(), run.seconds, run.sumOfRankSpeeds,
                run.valid ? "" : "; WRONG COUNTS");
  return line;
}

// WrongScenesJson takes a list, so the one scene is wrapped in a list and its element taken out
// again. This keeps a single writer for the form that RankWrongSceneText reads back.
nlohmann::ordered_json RankWrongSceneJson(int rank, const NodeFacts& node, const WrongScene& mismatch) {
  return {{"rank", rank},
          {"host", node.host},
          {"processor", node.processor},
          {"mismatch", WrongScenesJson({mismatch}).at(0)}};
}

// The reverse of RankWrongSceneJson: the WrongScene is rebuilt from the JSON so that
// WrongSceneText can word it. A key renamed on one side must be renamed on the other, or at()
// throws.
std::string RankWrongSceneText(const nlohmann::ordered_json& wrongScene) {
  const auto& m = wrongScene.at("mismatch");
  WrongScene mismatch;
  mismatch.pass = m.at("pass").get<int>();
  mismatch.scene = m.at("scene").get<int>();
  mismatch.expected = m.at("expected").get<uint64_t>();
  mismatch.got = m.at("got").get<uint64_t>();
  for (const auto& r : m.at("rows")) {
    // A null processor means it is not known, which a WrongScene row holds as -1.
    mismatch.rows.push_back({r.at("row").get<int>(), r.at("processor").is_null() ? -1 : r.at("processor").get<int>(),
                             r.at("expected").get<uint32_t>(), r.at("got").get<uint32_t>()});
  }
  return "rank " + std::to_string(wrongScene.at("rank").get<int>()) + " on " +
         wrongScene.at("host").get<std::string>() + " (" + wrongScene.at("processor").get<std::string>() +
         "): " + WrongSceneText(mismatch);
}

namespace {

nlohmann::ordered_json ClusterHead(const std::string& version, const std::string& command, size_t ranks) {
  return {{"program", "orvmark-mpi"}, {"format", ResultFormat}, {"version", version}, {"command", command},
          {"ranks", ranks}};
}

}  // namespace

nlohmann::ordered_json ClusterRunJson(const std::string& version, const std::vector<ClusterRunRecord>& runs,
                                      const std::vector<RankRow>& slowestFirst,
                                      const std::vector<nlohmann::ordered_json>& documents) {
  using json = nlohmann::ordered_json;
  json j = ClusterHead(version, "run", documents.size());
  std::vector<double> speeds;
  std::vector<double> sums;
  // Made an array from the start, so that no runs gives [] and not null.
  json runList = json::array();
  bool valid = true;
  for (const ClusterRunRecord& run : runs) {
    speeds.push_back(run.speed);
    sums.push_back(run.sumOfRankSpeeds);
    valid = valid && run.valid;
    runList.push_back({{"seconds", run.seconds},
                       {"iterations", run.iterations},
                       {"million_iterations_per_second", run.speed},
                       {"sum_of_rank_figures", run.sumOfRankSpeeds},
                       {"valid", run.valid}});
  }
  // Read from the first document alone, which holds for the cluster only because all ranks do the
  // same work (AgreeOnWork).
  j["passes"] = documents.empty() ? 0 : documents.front().at("passes").get<int>();
  j["valid"] = valid;
  j["runs"] = std::move(runList);
  j["median_million_iterations_per_second"] = Median(speeds);
  j["median_sum_of_rank_figures"] = Median(sums);
  json ranks = json::array();
  for (const RankRow& row : slowestFirst) {
    // The row's rank is the index of its document, so documents out of rank order would pair a
    // rank with another's figures. This is a copy: of_slowest is added to it, and the gathered
    // document stays as it was.
    json rank = documents.at(static_cast<size_t>(row.rank));
    rank["of_slowest"] = row.ofSlowest;
    ranks.push_back(std::move(rank));
  }
  j["ranks_slowest_first"] = std::move(ranks);
  return j;
}

// The verdict and the error count both come from the list of wrong scenes, not from the ranks'
// documents, so the list must be complete when this is called. Only the passes are added up from
// the documents, which are then stored whole in the order given, without the sorting of
// ClusterRunJson.
nlohmann::ordered_json ClusterStressJson(const std::string& version, int stopSignal,
                                         const std::vector<nlohmann::ordered_json>& wrongScenes,
                                         const std::vector<nlohmann::ordered_json>& documents) {
  using json = nlohmann::ordered_json;
  json j = ClusterHead(version, "stress", documents.size());
  int passes = 0;
  for (const json& d : documents) passes += d.at("passes").get<int>();
  j["duration_seconds"] = documents.empty() ? 0 : documents.front().at("duration_seconds").get<int64_t>();
  // The key is there in either case: the signal's name, or null when no signal stopped the test.
  j["stopped_by"] = stopSignal ? json(SignalName(stopSignal)) : json(nullptr);
  j["valid"] = wrongScenes.empty();
  j["passes"] = passes;
  j["errors"] = wrongScenes.size();
  j["mismatches"] = wrongScenes;
  j["ranks_by_number"] = documents;
  return j;
}

}  // namespace orv::cli
