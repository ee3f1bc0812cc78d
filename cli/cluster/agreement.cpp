/*
 * Settles one exit code for all ranks: each shares a flag, works out the same lowest refusing rank
 * from the flags, and that rank's reason reaches rank 0, the one that prints.
 */
#include <iostream>

#include "cli/cluster/cluster_commands.h"
#include "cli/host/exit_codes.h"
#include "cli/report/text_format.h"

namespace orv::cli {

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
    std::string line = first == 0 ? refusal : ReceiveLineFrom(first, "the reason of its refusal");
    if (first == 0 && count < world.size) line = "rank 0 on " + world.host + ": " + line;
    // If ranks 2, 5 and 6 of 8 refuse, first is 2 and count is 3, so the line ends in "(and 2 more
    // ranks)".
    if (count > 1 && count < world.size) line += " (and " + Counted(count - 1, "more rank", "more ranks") + ")";
    std::cerr << "orvmark-mpi: " << line << '\n' << std::flush;
  }
  return ExitRefused;
}

}  // namespace orv::cli
