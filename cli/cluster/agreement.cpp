/*
 * Brings the ranks of a cluster run to one verdict on their command lines, so that they all go on
 * or all get the same refusal code. AgreeOnInput shares which ranks refused their input;
 * AgreeOnWork gathers the work that WorkOf drew from each command line on rank 0, where
 * WorkDisagreementText compares it with rank 0's own. Both exchange data among all ranks, so every
 * rank must call them, in the same order. Only rank 0 prints.
 */
#include <cstring>
#include <iostream>
#include <map>

#include "cli/cluster/cluster_commands.h"
#include "cli/command/kernel_option.h"
#include "cli/host/exit_codes.h"
#include "cli/report/text_format.h"

namespace orv::cli {

// Every rank receives all the flags, so each finds the same first and count by itself and returns
// the same code; the only further message is the reason, sent to rank 0.
int AgreeOnInput(const World& world, const std::string& refusal) {
  const std::vector<int> refused = AllFlags(refusal.empty() ? 0 : 1, "the check of the command line");
  int first = -1;
  int count = 0;
  for (int r = 0; r < world.size; ++r) {
    if (!refused[static_cast<size_t>(r)]) continue;
    if (first < 0) first = r;
    ++count;
  }
  if (first < 0) return ExitValid;
  // The first rank that refused tells rank 0 why, with its host.
  if (world.rank == first && first != 0) SendLineToFirst("rank " + std::to_string(first) + " on " + world.host + ": " + refusal);
  if (world.rank == 0) {
    // Rank 0 receives only if another rank refused first, which matches the one send above. With
    // ranks 1 and 3 of 4 refusing, it prints rank 1's reason and counts 1 more.
    std::string line = first == 0 ? refusal : ReceiveLineFrom(first, "the reason of its refusal");
    if (first == 0 && count < world.size) line = "rank 0 on " + world.host + ": " + line;
    if (count > 1 && count < world.size) line += " (and " + Counted(count - 1, "more rank", "more ranks") + ")";
    std::cerr << "orvmark-mpi: " << line << '\n' << std::flush;
  }
  return ExitRefused;
}

namespace {

enum WorkCommand : int32_t { HelpOrVersion = 0, RunWork = 1, StressWork = 2 };

// A duration as the command line takes it: "1h30m", "45s".
std::string DurationWord(int64_t seconds) {
  // Zero parts are left out, so 3605 gives "1h5s"; 0 still gives "0s".
  std::string text;
  if (seconds >= 3600) text += std::to_string(seconds / 3600) + "h";
  if (seconds % 3600 >= 60) text += std::to_string(seconds % 3600 / 60) + "m";
  if (seconds % 60 != 0 || text.empty()) text += std::to_string(seconds % 60) + "s";
  return text;
}

// The work as the command line says it, a word for each field that must agree.
std::vector<std::string> WorkWords(const ClusterWork& work) {
  // Equal commands give equally many words in the same order, three for stress and five for run,
  // so WorkDisagreementText can compare them by position.
  if (work.command == HelpOrVersion) return {"--help or --version"};
  const std::vector<std::string> kernels = KernelNames();
  const bool known = work.kernel >= 0 && static_cast<size_t>(work.kernel) < kernels.size();
  std::vector<std::string> words = {work.command == StressWork ? "stress" : "run",
                                    "--kernel " + (known ? kernels[static_cast<size_t>(work.kernel)] : "?")};
  if (work.command == StressWork) {
    words.push_back("--duration " + DurationWord(work.durationSeconds));
  } else {
    words.push_back("--runs " + std::to_string(work.runs));
    words.push_back("--passes " + std::to_string(work.passes));
    words.push_back("--warmup " + std::to_string(work.warmup));
  }
  return words;
}

// The differences told in one line, at most this many; the ranks of the
// others are counted.
constexpr size_t ToldDifferences = 4;

}  // namespace

ClusterWork WorkOf(const ClusterCommandLine& parsed) {
  ClusterWork work;
  if (parsed.exitCode) return work;
  const std::vector<std::string> kernels = KernelNames();
  const std::string& kernel = parsed.command == ClusterCommand::Stress ? parsed.stress.kernel : parsed.run.kernel;
  for (size_t k = 0; k < kernels.size(); ++k) {
    // The kernel travels as its index in KernelNames(), because AgreeOnWork sends the struct as
    // plain bytes.
    if (kernels[k] == kernel) work.kernel = static_cast<int32_t>(k);
  }
  if (parsed.command == ClusterCommand::Stress) {
    work.command = StressWork;
    work.durationSeconds = parsed.stress.duration.count();
  } else {
    work.command = RunWork;
    work.runs = parsed.run.runs;
    work.passes = parsed.run.passes;
    work.warmup = parsed.run.warmup;
  }
  return work;
}

std::string WorkDisagreementText(const std::vector<ClusterWork>& ranks) {
  if (ranks.empty()) return "";
  const std::vector<std::string> first = WorkWords(ranks[0]);
  // Each difference (their words, rank 0's) with the ranks that have it, in
  // the order of their first rank.
  std::vector<std::pair<std::string, std::string>> differences;
  std::map<std::pair<std::string, std::string>, std::vector<int>> ranksOf;
  for (size_t r = 1; r < ranks.size(); ++r) {
    const std::vector<std::string> own = WorkWords(ranks[r]);
    std::pair<std::string, std::string> difference;
    // Word lists of different commands do not line up, so only the commands themselves are told.
    if (ranks[r].command != ranks[0].command) {
      difference = {own[0], first[0]};
    } else {
      std::vector<std::string> theirs;
      std::vector<std::string> ours;
      for (size_t i = 0; i < own.size(); ++i) {
        if (own[i] == first[i]) continue;
        theirs.push_back(own[i]);
        ours.push_back(first[i]);
      }
      if (theirs.empty()) continue;
      difference = {Joined(theirs, " "), Joined(ours, " ")};
    }
    std::vector<int>& with = ranksOf[difference];
    // The map sorts by text, so the order of first appearance is kept apart; an empty list means
    // this difference is new.
    if (with.empty()) differences.push_back(difference);
    with.push_back(static_cast<int>(r));
  }
  if (differences.empty()) return "";
  std::string text = "not the same work on every rank: ";
  int untold = 0;
  for (size_t d = 0; d < differences.size(); ++d) {
    const std::vector<int>& with = ranksOf[differences[d]];
    // From the fifth difference on only ranks are counted: two more, held by 1 and 3 ranks, make
    // untold 4.
    if (d >= ToldDifferences) {
      untold += static_cast<int>(with.size());
      continue;
    }
    if (d > 0) text += "; ";
    text += (with.size() == 1 ? "rank " : "ranks ") + RangeList(with) + (with.size() == 1 ? " has " : " have ") +
            differences[d].first + " where rank 0 has " + differences[d].second;
  }
  if (untold > 0) text += "; " + Counted(static_cast<uint64_t>(untold), "more rank differs", "more ranks differ");
  return text;
}

int AgreeOnWork(const World& world, const ClusterWork& mine) {
  // The structs are copied byte for byte, so ClusterWork must stay trivially copyable, with no
  // strings or pointers.
  const std::vector<std::byte> gathered = GatherBytes(&mine, sizeof mine, "the check of every rank's work");
  std::string disagreement;
  if (world.rank == 0) {
    std::vector<ClusterWork> ranks(static_cast<size_t>(world.size));
    std::memcpy(ranks.data(), gathered.data(), gathered.size());
    disagreement = WorkDisagreementText(ranks);
  }
  // Only rank 0 can hold a text here; the others put in 0, and the maximum carries its verdict to
  // them all.
  if (LargestOfAll(disagreement.empty() ? 0 : 1, "the verdict on every rank's work") == 0) return ExitValid;
  if (world.rank == 0) std::cerr << "orvmark-mpi: " << disagreement << '\n' << std::flush;
  return ExitRefused;
}

}  // namespace orv::cli
