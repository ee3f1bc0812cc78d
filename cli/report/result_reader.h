// Results read back from the JSON orvmark wrote (docs/result-format.md), as
// compare takes them: what ran where, and the speeds it compares.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::cli {

// What compare takes of a stored result.
struct StoredResult {
  std::string file;     // as named on the command line
  std::string program = "orvmark";  // or "orvmark-mpi"
  std::string command;  // "run", "stress" or "scaling"; orvmark-mpi's "run"
  std::string version;  // of the orvmark that wrote it
  std::string kernel;     // orvmark-mpi: each rank's, the different ones joined by " + "
  std::string processor;  // the brand; orvmark-mpi: as the kernel
  std::string machine;    // in one line; orvmark-mpi: its ranks and hosts, and each rank's machine
  int ranks = 0;          // orvmark-mpi: the ranks of the job; 0 for orvmark's
  int threads = 0;        // of the speeds compared; orvmark-mpi: every rank's
  // The clock measured before the first timed run and after the last, in
  // MHz; none where the result has none (orvmark-mpi: each rank its own).
  std::optional<double> mhzBefore;
  std::optional<double> mhzAfter;
  int passesPerSpeed = 0;  // run: its passes; stress, scaling: 1
  bool valid = true;
  // The speeds compared: one figure a measurement: a run's runs; a stress
  // test's complete passes; a scaling measurement's passes at its most
  // threads (the row of every processor it could use); an orvmark-mpi
  // run's runs, the cluster's figure of each.
  std::vector<double> speeds;
  std::vector<double> oneCoreSpeeds;  // a run's one-core figure (`one_core`); empty: none
  // On a machine of several kinds, the one-core speeds of each kind by its
  // name (`one_core`'s first, then `one_core_other_kinds`); empty on a
  // machine of one kind and in results written before kinds were told.
  std::vector<std::pair<std::string, std::vector<double>>> oneCoreKinds;

  // The mean of the clocks measured, or the one there is.
  std::optional<double> MeasuredMhz() const;
};

// The speeds a result may hold, in million iterations per second: one
// iteration a second (a pass of the scenes would take 30 years) to 10^15 a
// second (far beyond any machine). Outside them a file is refused: it was
// not written by a measurement.
inline constexpr double SlowestPlausibleSpeed = 1e-6;
inline constexpr double FastestPlausibleSpeed = 1e9;

// The result in a JSON text, or nothing with the reason in error: not JSON,
// not orvmark's, of another format, of no command compare reads, keys
// missing or of the wrong type, a speed outside the plausible, or no speed
// to compare.
std::optional<StoredResult> ReadStoredResult(const std::string& text, const std::string& file, std::string& error);

}  // namespace orv::cli
