// Results read back from the JSON orvmark wrote (docs/result-format.md), as
// compare takes them: what ran where, and the speeds it compares.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv::cli {

// What compare takes of a stored result.
struct StoredResult {
  std::string file;     // as named on the command line
  std::string command;  // "run", "stress" or "scaling"
  std::string version;  // of the orvmark that wrote it
  std::string kernel;
  std::string processor;  // the brand
  std::string machine;    // in one line
  int threads = 0;        // of the speeds compared
  int passesPerSpeed = 0;  // run: its passes; stress, scaling: 1
  bool valid = true;
  // The speeds compared: one figure a measurement: a run's runs; a stress
  // test's complete passes; a scaling measurement's passes at its most
  // threads (the row of every processor it could use).
  std::vector<double> speeds;
  std::vector<double> oneCoreSpeeds;  // a run's one-core figure (`one_core`); empty: none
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
