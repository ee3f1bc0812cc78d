// orvmark compare: results read back from their JSON, each against the
// first, as a report for people and as the JSON, Markdown and CSV asked for.
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cli/command/commands.h"
#include "cli/command/options.h"
#include "cli/command/outputs.h"
#include "cli/host/exit_codes.h"
#include "cli/host/input_file.h"
#include "cli/report/comparison.h"
#include "cli/report/json_report.h"
#include "cli/report/result_reader.h"
#include "cli/report/table_report.h"
#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

int CompareCommand(const CompareOptions& options, const std::string& version) {
  std::unique_ptr<Outputs> outputs;
  std::vector<StoredResult> results;
  try {
    outputs = std::make_unique<Outputs>(std::vector<Outputs::Request>{
        {"--json", options.json}, {"--markdown", options.markdown}, {"--csv", options.csv}}, options.files);
  } catch (const std::runtime_error& e) {
    return Refuse(e.what());
  }
  // Every result read before anything is told: one unreadable and nothing is.
  for (const std::string& file : options.files) {
    std::string error;
    const std::optional<std::string> text = ReadWholeFile(file, error);
    // The reason may quote the file: shown escaped, as its strings are.
    if (!text) return Refuse(Printable("cannot read " + file + ": " + error));
    std::optional<StoredResult> result = ReadStoredResult(*text, file, error);
    if (!result) return Refuse(Printable(file + ": " + error));
    results.push_back(std::move(*result));
  }
  std::vector<Comparison> comparisons;
  for (size_t i = 1; i < results.size(); ++i) comparisons.push_back(CompareResults(results.front(), results[i]));

  // With an output on standard output, the report for people goes to standard error.
  std::ostream& report = outputs->ToStdout() ? std::cerr : std::cout;
  report << ComparisonText(results, comparisons, version) << std::flush;
  if (ReportLost()) return ExitReportLost;
  std::map<std::string, std::string> texts;
  if (outputs->Asked("--json")) texts["--json"] = ComparisonJson(results, comparisons, version).dump(2) + "\n";
  if (outputs->Asked("--markdown")) texts["--markdown"] = ComparisonMarkdown(results, comparisons, version);
  if (outputs->Asked("--csv")) texts["--csv"] = ComparisonCsv(results, comparisons);
  return outputs->Deliver(texts);
}

}  // namespace

Command AddCompareCommand(CLI::App& app, const std::string& version) {
  auto options = std::make_shared<CompareOptions>();
  CLI::App* command = app.add_subcommand(
      "compare", "results written by --json side by side: each against the first, with a ratio, its interval and a "
                 "significance test");
  command->add_option("results", options->files, "the results, A.json B.json [C.json ...]")
      ->required()
      ->expected(2, -1)
      ->check(FileNameError);
  command->add_option("--json", options->json, "also write the comparison as JSON to FILE (- : standard output)")
      ->check(FileNameError);
  command->add_option("--markdown", options->markdown, "also write it as a Markdown table to FILE (- : standard output)")
      ->check(FileNameError);
  command->add_option("--csv", options->csv, "also write it as CSV to FILE (- : standard output)")
      ->check(FileNameError);
  return CommandAfterRunOptions(app, command, [options, version] { return CompareCommand(*options, version); });
}

}  // namespace orv::cli
