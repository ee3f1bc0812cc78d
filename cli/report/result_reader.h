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

// The result in a JSON text, or nothing with the reason in error: not JSON,
// not orvmark's, of another format, of no command compare reads, keys
// missing or of the wrong type, or no speed to compare.
std::optional<StoredResult> ReadStoredResult(const std::string& text, const std::string& file, std::string& error);

}  // namespace orv::cli
