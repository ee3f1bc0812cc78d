/*
 * Compares saved results in stages whose order matters: the output targets are settled, all the
 * files are read and parsed, the report for people is printed, and only then are the requested
 * formats handed over. A failure in one stage returns its exit code at once, so a later stage can
 * count on the earlier ones.
 */
#include "cli/command/commands.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cli/command/prelude.h"
#include "cli/host/input_file.h"
#include "cli/report/comparison.h"

namespace orv::cli {

int CompareCommand(const CompareOptions& options, const std::string& version) {
  std::unique_ptr<Outputs> outputs;
  std::vector<ReadResult> results;
  try {
    // Settled before any result is read, so two options that want the same target are refused
    // first.
    outputs = std::make_unique<Outputs>(std::vector<Outputs::Request>{
        {"--json", options.json}, {"--markdown", options.markdown}, {"--csv", options.csv}});
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  // Every result read before anything is told: one unreadable and nothing is.
  for (const std::string& file : options.files) {
    std::string error;
    const std::optional<std::string> text = ReadWholeFile(file, error);
    if (!text) return Refuse("cannot read " + file + ": " + error);
    std::optional<ReadResult> result = ReadResultText(*text, file, error);
    if (!result) return Refuse(file + ": " + error);
    results.push_back(std::move(*result));
  }
  std::vector<Comparison> comparisons;
  // The first result is the base: A, B and C give B against A, then C against A.
  for (size_t i = 1; i < results.size(); ++i) comparisons.push_back(CompareResults(results.front(), results[i]));

  // With an output on standard output, the report for people goes to standard error.
  std::ostream& report = outputs->ToStdout() ? std::cerr : std::cout;
  // Flushed so that a failed write can show before ReportLost asks; a lost report ends the command
  // with no file delivered.
  report << ComparisonText(results, comparisons, version) << std::flush;
  if (ReportLost()) return ExitReportLost;
  std::map<std::string, std::string> texts;
  if (outputs->Asked("--json")) texts["--json"] = ComparisonJson(results, comparisons, version).dump(2) + "\n";
  if (outputs->Asked("--markdown")) texts["--markdown"] = ComparisonMarkdown(results, comparisons, version);
  if (outputs->Asked("--csv")) texts["--csv"] = ComparisonCsv(results, comparisons);
  return outputs->Deliver(texts);
}

}  // namespace orv::cli
