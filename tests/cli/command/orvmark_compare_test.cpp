// orvmark compare as a program, and the tables orvmark writes beside its
// JSON: results that cannot be compared refused (exit 2, the file and the
// reason in one line, nothing else written), two results compared in every
// output, and the CSV of a real run and a comparison read back by Python's
// csv module under a locale with a decimal comma.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/program_harness.h"
#include "tests/support/german_locale.h"
#include "tests/support/text_files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using program_harness::Ended;
using test_text::Lines;
using test_text::ReadFile;

// A result as orvmark run writes it, with the given speeds.
json RunResult(const std::string& kernel, const std::vector<double>& speeds) {
  // Only the speed is given for a run. Apart from the kernel and the speeds every field below is
  // fixed, so two of these results differ in nothing else a comparison could warn about.
  json runs = json::array();
  // The double braces make an object of one key; a single pair would append the two-element array
  // ["million_iterations_per_second", speed].
  for (double speed : speeds) runs.push_back({{"million_iterations_per_second", speed}});
  return {{"program", "orvmark"}, {"format", 1},           {"version", "0.53"}, {"processor", "AMD EPYC"},
          {"command", "run"},     {"kernel", kernel},      {"available_logical_processors", 15},
          {"threads", 15},        {"passes", 10},          {"valid", true},     {"runs", runs}};
}

// Each test gets its own fixture object and so its own directory. Write puts files where the
// command lines of Run find them by their bare names.
class Compare : public testing::Test {
 protected:
  // The environment text stands between env and the program, so it can be assignments such as a
  // locale's, or a command that env starts with orvmark as its argument, such as "timeout 20".
  // Empty, it changes nothing. The arguments go through a shell.
  Ended Run(const std::string& arguments, const std::string& environment = "") {
    return program_harness::RunInShell("env " + environment + " " + ORVMARK + " " + arguments, directory_.Root());
  }

  void Write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a later Run reads them; binary mode leaves them as given.
    std::ofstream(directory_.Work(name), std::ios::binary) << text;
  }

  json ReadCsvWithPython(const std::string& name) {
    const Ended python = program_harness::CsvReadByPython(name, directory_.Root());
    EXPECT_EQ(python.exitCode, 0) << python.err;
    // A failed read gives an empty array instead of an exception from json::parse; the callers'
    // ASSERT on the number of rows then ends the test.
    return python.exitCode == 0 ? json::parse(python.out) : json::array();
  }

  program_harness::TestDirectory directory_{"orvmark-compare-test-"};
};

TEST_F(Compare, RefusesWhatItCannotReadWithTheFileAndTheReason) {
  // The sound partner in most cases, so that a refusal can only be about the other file or the
  // options.
  Write("a.json", RunResult("avx512", {100, 101, 102}).dump());
  Write("not.json", "orvmark 0.53\nProcessor: AMD EPYC\n");
  Write("other.json", R"({"results": [{"command": "sleep 1", "mean": 1.002}]})");
  json future = RunResult("avx512", {100});
  future["format"] = 3;
  Write("future.json", future.dump());
  json old = RunResult("avx512", {100});
  old.erase("format");
  Write("old.json", old.dump());
  // Written as raw text, since 1e400 is beyond the largest double (about 1.8e308) and a json value
  // could not hold it to dump it.
  Write("big.json", R"({"program": "orvmark", "format": 1, "runs": [{"million_iterations_per_second": 1e400}]})");
  // 1e308 does fit a double, so this file parses and gets as far as the check for plausible
  // speeds, where one bad speed beside a good one is enough.
  json huge = RunResult("avx512", {100, 1e308});
  Write("huge.json", huge.dump());
  // A directory in a file's place. The "results" in the messages for too few files is the name of
  // the argument, not this directory.
  fs::create_directory(directory_.Work("results"));
  // Other names of a.json: a link and a second hard link.
  fs::create_symlink("a.json", directory_.Work("latest.json"));
  // A hard link has no target to resolve: second.json and a.json are linked only by being the same
  // file on disk, so comparing names or resolved paths would miss it.
  fs::create_hard_link(directory_.Work("a.json"), directory_.Work("second.json"));
  // Taken after the last input is made, as every case below is held to this list. A file one case
  // left behind would fail the later ones too.
  const std::vector<std::string> before = directory_.PathsUnderWork();
  // The list of paths would not show an input overwritten in place, so the content of a.json is
  // kept as well.
  const std::string firstResult = ReadFile(directory_.Work("a.json"));

  // The messages are compared whole, including the JSON library's own wording for not.json. Two of
  // the cases that write onto an input start with future.json or old.json, which would be refused
  // for their format once read; getting the message about the option instead shows which check
  // comes first.
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"compare a.json missing.json", "orvmark: cannot read missing.json: No such file or directory"},
      {"compare not.json a.json",
       "orvmark: not.json: not JSON: line 1, column 1: syntax error while parsing value - invalid literal; last "
       "read: 'o'"},
      {"compare a.json other.json",
       "orvmark: other.json: not an orvmark result (no \"program\": \"orvmark\" or \"orvmark-mpi\")"},
      {"compare a.json future.json", "orvmark: future.json: a result of format 3; this orvmark reads formats 1 and 2"},
      {"compare old.json a.json",
       "orvmark: old.json: a result without \"format\", written before results had one; this orvmark reads "
       "formats 1 and 2"},
      {"compare a.json results", "orvmark: cannot read results: Is a directory"},
      {"compare a.json big.json", "orvmark: big.json: a number beyond the range of a double: '1e400'"},
      {"compare huge.json a.json",
       "orvmark: huge.json: \"runs\" holds a speed of 1e+308 million iterations per second, outside any plausible "
       "(1e-06 to 1e+09)"},
      {"compare a.json", "orvmark: results: At least 2 required but received 1"},
      {"compare", "orvmark: results is required"},
      {"--json r.json compare a.json a.json",
       "orvmark: --json before compare belongs to run; give compare's options after its name"},
      {"compare a.json a.json --json r.txt --csv r.txt", "orvmark: --json and --csv name the same file: r.txt"},
      {"compare a.json a.json --json - --markdown -",
       "orvmark: --json and --markdown both ask for standard output; one of them can have it"},
      // An output onto an input, by its name, a link or a second name: refused before it is read.
      {"compare a.json a.json --json a.json", "orvmark: --json names an input: a.json"},
      {"compare future.json a.json --csv latest.json", "orvmark: --csv names an input: latest.json"},
      {"compare old.json a.json --markdown second.json", "orvmark: --markdown names an input: second.json"},
      {"compare a.json a.json --csv --json", "orvmark: --csv: --json is an option, not a file name (write ./--json "
                                             "for a file of that name)"},
      // The run's files follow the same rules.
      {"--json r.csv --csv r.csv", "orvmark: --json and --csv name the same file: r.csv"},
      {"--markdown - --csv -", "orvmark: --markdown and --csv both ask for standard output; one of them can have it"},
      {"scaling --markdown c.png --chart c.png", "orvmark: --markdown and --chart name the same file: c.png"},
      {"info --csv r.csv", "orvmark: info takes no --csv"},
      {"--markdown r.md stress", "orvmark: --markdown before stress belongs to run; give stress's options after its "
                                 "name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Ended r = Run(c.arguments);
    EXPECT_EQ(r.exitCode, 2);
    // Equality with one line, not a search: a usage text or a second complaint after the reason
    // would fail here.
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(directory_.PathsUnderWork(), before);
    EXPECT_EQ(ReadFile(directory_.Work("a.json")), firstResult);
  }
}

TEST_F(Compare, TwoResultsInEveryOutput) {
  // Worked by hand (comparison_statistics_test.cpp): b is 16 times a, p = 2/70.
  Write("a.json", RunResult("avx512", {1, 2, 4, 8}).dump());
  // Each of b's speeds is above each of a's, so U is 4 x 4 = 16, its extreme. Of the 70 ways to
  // split eight speeds into four and four, two are this extreme, one on either side: 2/70 =
  // 0.02857.
  Write("b.json", RunResult("avx2", {16, 32, 64, 128}).dump());
  const program_harness::TestDirectory locales("orvmark-locale-");
  const std::string german = test_locale::Environment(locales.Root());
  // The expected texts are the same in both locales. Under de_DE, a number formatted by the locale
  // would come out as "3,0" and fail; without it the test still runs but shows less, hence the
  // notice.
  if (german.empty()) std::cerr << "no de_DE.UTF-8 locale can be had: compared in the C locale\n";

  const Ended r = Run("compare a.json b.json --json c.json --csv c.csv --markdown c.md", german);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The program's own version heads it; the results' are theirs.
  const std::string program = Run("--version").out;  // "orvmark 0.55\n"
  // substr drops the line end of the version so that the heading goes on behind it. The medians
  // are (2 + 4) / 2 = 3 and (32 + 64) / 2 = 48, so 16 times. The interval runs from the smallest
  // ratio of a pair, 16 / 8 = 2, to the largest, 128 / 1 = 128, and its confidence is 1 - 2/70 =
  // 97.1 %. The variation is the sample deviation over the mean, 3.096 / 3.75 = 82.6 %, the same
  // for both since b is a scaled.
  EXPECT_EQ(r.out,
            program.substr(0, program.size() - 1) +
            " compare: speeds in million iterations per second, each result against the first\n"
            "\n"
            "1  a.json\n"
            "   machine:   AMD EPYC, 15 logical processors\n"
            "   measured:  orvmark 0.53 run, avx512 kernel, 15 threads, 10 passes a speed\n"
            "   speeds:    4 runs: median 3.0, min 1.0, max 8.0, variation 82.6 %\n"
            "\n"
            "2  b.json\n"
            "   machine:   AMD EPYC, 15 logical processors\n"
            "   measured:  orvmark 0.53 run, avx2 kernel, 15 threads, 10 passes a speed\n"
            "   speeds:    4 runs: median 48.0, min 16.0, max 128.0, variation 82.6 %\n"
            "   warning:   the avx2 kernel here, the avx512 kernel in the first: the ratio compares the kernels too\n"
            "   ratio:     16.000 of the first (medians 16.000), 95 % interval 2.000 to 128.000 (confidence 97.1 %, "
            "the nearest above 95 % that 4 and 4 runs give)\n"
            "   test:      Mann-Whitney U = 16, p = 0.029 (exact): a significant difference\n");

  const json j = json::parse(ReadFile(directory_.Work("c.json")));
  EXPECT_EQ(j["command"], "compare");
  EXPECT_EQ(j["results"][1]["against_first"]["significant"], true);

  const json rows = ReadCsvWithPython("c.csv");
  // Fatal, because indexing a const json array past its end is undefined.
  ASSERT_EQ(rows.size(), 2u) << rows.dump();
  EXPECT_EQ(rows[0]["file"], "a.json");
  // The first result is the one the others are measured against, so its ratio is an empty field
  // rather than 1.
  EXPECT_EQ(rows[0]["ratio"], "");
  EXPECT_EQ(rows[1]["machine"], "AMD EPYC, 15 logical processors");  // quoted: it holds a comma
  // Python's csv module returns every field as text, so these are strings, and they pin the number
  // of decimals: the CSV has 48.000 and 0.02857 where the report rounds to 48.0 and 0.029.
  EXPECT_EQ(rows[1]["median_million_iterations_per_second"], "48.000");
  EXPECT_EQ(rows[1]["ratio_low"], "2.00000");
  EXPECT_EQ(rows[1]["p_value"], "0.02857");
  EXPECT_EQ(rows[1]["significant"], "true");

  const std::string markdown = ReadFile(directory_.Work("c.md"));
  EXPECT_NE(markdown.find("| 2 | b.json | AMD EPYC, 15 logical processors | avx2 | 15 | 4 | 48.0 | 16.000 | 2.000 "
                          "to 128.000 | 0.029 | significant |\n"),
            std::string::npos)
      << markdown;

  // With the CSV on standard output, the report goes to standard error.
  const Ended piped = Run("compare a.json b.json --csv -");
  EXPECT_EQ(piped.exitCode, 0);
  // c.csv was written with the German locale when one was found, and this run is given none, so
  // equal bytes also show that the locale leaves the CSV alone.
  EXPECT_EQ(piped.out, ReadFile(directory_.Work("c.csv")));
  EXPECT_EQ(piped.err, r.out);
}

// A FIFO is read as its writer sends it (a shell's <(...) is one), and one
// that nothing writes to is refused rather than waited for. Under timeout:
// a compare that waits is stopped, and fails the test.
TEST_F(Compare, FifoWithAWriterReadAndWithNoneRefused) {
  Write("a.json", RunResult("avx512", {100, 101, 102}).dump());
  ASSERT_EQ(mkfifo(directory_.Work("fifo").c_str(), 0600), 0);
  // timeout takes the environment's place in Run. If it has to stop the program it exits with 124,
  // which the check for 2 catches.
  const Ended none = Run("compare fifo a.json", "timeout 20");
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.err, "orvmark: cannot read fifo: a FIFO with nothing written to it (no program had it open to "
                      "write)\n");
  EXPECT_EQ(none.out, "");

  // Opening a FIFO to write blocks until a reader opens it, so cat has to be in the background for
  // compare to start at all; wait lets it finish before the shell does.
  const Ended written = program_harness::RunInShell(
      "cat a.json > fifo & timeout 20 " + std::string(ORVMARK) + " compare fifo a.json; wait",
      directory_.Root());
  EXPECT_EQ(written.exitCode, 0) << written.err;
  // The FIFO carries the text of a.json, so both sides have the same speeds and the ratio must be
  // exactly 1.
  EXPECT_NE(written.out.find("   ratio:     1.000 of the first"), std::string::npos) << written.out;
}

// The bytes of text that a terminal or a Markdown viewer acts on rather than
// shows: C0 controls but the line end, DEL, C1 controls in UTF-8, and the
// bidirectional embeddings, overrides, isolates and marks; "" where none.
std::string FirstHiddenByte(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative: below 0x20, and never equal to
    // 0xC2 or 0xE2.
    const auto b = static_cast<unsigned char>(text[i]);
    // Gives 0 past the end, so a sequence cut off by the end of the text matches nothing and is
    // not read beyond.
    const auto next = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8. A tab or carriage return counts
    // as hidden too; only the line end is let through.
    const bool control = (b < 0x20 && b != '\n') || b == 0x7F || (b == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F);
    // In UTF-8, E2 80 AA to AE are U+202A to U+202E, E2 80 8E and 8F are U+200E and U+200F, and E2
    // 81 A6 to A9 are U+2066 to U+2069.
    const bool bidi = b == 0xE2 && ((next(1) == 0x80 && ((next(2) >= 0xAA && next(2) <= 0xAE) || next(2) == 0x8E ||
                                                         next(2) == 0x8F)) ||
                                    (next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9));
    // Up to 20 bytes of context before the byte, 40 in all. The test of i keeps the unsigned
    // subtraction from wrapping: 25 starts at 5, 7 starts at 0.
    if (control || bidi) return "at byte " + std::to_string(i) + ": " + text.substr(i > 20 ? i - 20 : 0, 40);
  }
  return "";
}

TEST_F(Compare, WhatAFileSaysIsShownEscaped) {
  // A bell, colour sequences, a line end that would forge a line of the report, a carriage return
  // and a right-to-left override.
  const std::string hostile = "X\a\x1b[31mRED\x1b[0m\nFAKE LINE\r\u202e" "evil";
  const std::string shown = "X\\x07\\x1b[31mRED\\x1b[0m\\x0aFAKE LINE\\x0d\\u202eevil";
  json a = RunResult("avx2", {1, 2, 4, 8});
  a["processor"] = hostile;
  // The literal is split because \x takes every hex digit that follows: unsplit, the 2 would be
  // read as part of \x9b.
  a["machine"] = {{"brand", hostile}, {"governor", "\xc2\x9b" "2J"}};
  json b = RunResult("\x1b]0;title\x07\u2066", {16, 32, 64, 128});  // another kernel: a warning names it
  // dump writes the controls below 0x20 as JSON escapes and leaves U+009B and the bidirectional
  // characters as UTF-8; the program has the real characters again after parsing.
  Write("a.json", a.dump());
  Write("b.json", b.dump());
  const Ended r = Run("compare a.json b.json --markdown c.md --csv c.csv");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const std::string& text : {r.out, ReadFile(directory_.Work("c.md")), ReadFile(directory_.Work("c.csv"))}) {
    // This finds anything passed through raw; the searches after it show that the text was escaped
    // and not just dropped.
    EXPECT_EQ(FirstHiddenByte(text), "") << text;
    EXPECT_NE(text.find(shown), std::string::npos) << text;
    EXPECT_NE(text.find("\\u009b2J"), std::string::npos) << text;
    EXPECT_NE(text.find("\\x1b]0;title\\x07\\u2066"), std::string::npos) << text;
  }
  EXPECT_NE(r.out.find("   machine:   " + shown + ", \\u009b2J\n"), std::string::npos) << r.out;

  // A refusal that quotes the file, escaped as well.
  json other = RunResult("avx2", {1});
  other["command"] = "\x1b[2J";
  Write("other.json", other.dump());
  const Ended refused = Run("compare a.json other.json");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "orvmark: other.json: a result of the command \"\\x1b[2J\", which compare does not read\n");
}

// A real run's CSV and Markdown beside its JSON, both figures in each (the
// CSV read back); the run compared with itself shows no difference (every
// speed tied: the normal approximation).
TEST_F(Compare, RunTablesAndARunAgainstItself) {
  const program_harness::TestDirectory locales("orvmark-locale-");
  const std::string german = test_locale::Environment(locales.Root());
  if (german.empty()) std::cerr << "no de_DE.UTF-8 locale can be had: run in the C locale\n";
  // Three runs on all processors and three on one core give the six rows expected below. The run
  // numbers, the Markdown line numbers and the iteration count depend on these options.
  const Ended run = Run("--kernel six-lane --passes 1 --runs 3 --json r.json --csv r.csv --markdown r.md", german);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json result = json::parse(ReadFile(directory_.Work("r.json")));
  ASSERT_TRUE(result["one_core"].is_object());
  const json& machine = result["machine"];
  const json rows = ReadCsvWithPython("r.csv");
  // Every processor's runs, then the one-core runs.
  ASSERT_EQ(rows.size(), 6u) << rows.dump();
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const json& row = rows[i];
    const bool oneCore = i >= 3;
    // Rows 0 to 2 are the runs on all processors, 3 to 5 the one-core runs: row 4 is one_core's
    // run at index 1, numbered 2 in the table.
    const json& timed = oneCore ? result["one_core"]["runs"][i - 3] : result["runs"][i];
    EXPECT_EQ(row["processor"], result["processor"]);
    EXPECT_EQ(row["kernel"], "six-lane");
    // dump turns the JSON number into its digits, to compare with a CSV field, which is text.
    EXPECT_EQ(row["threads"], oneCore ? "1" : result["threads"].dump());
    EXPECT_EQ(row["one_core"], oneCore ? "true" : "false");
    EXPECT_EQ(row["passes"], "1");
    EXPECT_EQ(row["run"], std::to_string(i % 3 + 1));
    EXPECT_EQ(row["iterations"], timed["iterations"].dump());
    EXPECT_EQ(row["valid"], "true");
    // Python reads the decimals as numbers; the JSON's speed to its three decimals.
    const std::string speed = row["million_iterations_per_second"];
    EXPECT_TRUE(std::regex_match(speed, std::regex(R"([0-9]+\.[0-9]{3})"))) << speed;
    // Half a unit of the third decimal, the most that rounding can move the speed.
    EXPECT_NEAR(std::stod(speed), timed["million_iterations_per_second"].get<double>(), 0.0005);
    EXPECT_NEAR(std::stod(row["seconds"].get<std::string>()), timed["seconds"].get<double>(), 1e-9);
    // The machine: its maker first, the build, the mean of the clocks measured.
    const std::string vendor = machine["vendor"].is_string() ? machine["vendor"].get<std::string>() : "unknown maker";
    // rfind from position 0 can match only at the start, so this asks whether the field begins
    // with the maker.
    EXPECT_EQ(row["machine"].get<std::string>().rfind(vendor, 0), 0u) << row["machine"];
    EXPECT_NE(row["system"].get<std::string>().find("; orvmark " + result["version"].get<std::string>() + " built by " +
                                                    machine["build"]["compiler"].get<std::string>() + " "),
              std::string::npos)
        << row["system"];
    // Checked first, as get<double> throws on null.
    ASSERT_TRUE(machine["measured_mhz_before"].is_number() && machine["measured_mhz_after"].is_number());
    const double mhz = (machine["measured_mhz_before"].get<double>() + machine["measured_mhz_after"].get<double>()) / 2;
    EXPECT_NEAR(std::stod(row["measured_mhz"].get<std::string>()), mhz, 0.005) << row["measured_mhz"];
  }
  const std::vector<std::string> markdown = Lines(ReadFile(directory_.Work("r.md")));
  ASSERT_EQ(markdown.size(), 22u) << ReadFile(directory_.Work("r.md"));
  EXPECT_TRUE(std::regex_match(markdown[0], std::regex(R"(\*\*orvmark [0-9.]+\*\*: .+, six-lane \(SSE2\) kernel, )"
                                                       R"([0-9]+ threads?, 1 pass of scenes 7\.\.0 a run; then 1 )"
                                                       R"(thread alone, the one-core runs)")))
      << markdown[0];
  EXPECT_TRUE(std::regex_match(markdown[2], std::regex(R"(Machine: \S.*\. System: Linux.*; orvmark [0-9.]+ built by )"
                                                       R"(\S+ \S+\. Clock: .*\.)")))
      << markdown[2];
  EXPECT_EQ(markdown[4], "| Run | Threads | Time [s] | Speed [M iter/s] | Counts |");
  EXPECT_EQ(markdown[5], "| ---: | ---: | ---: | ---: | --- |");
  for (int i = 0; i < 6; ++i) {
    const std::string name = (i < 3 ? "" : "one-core ") + std::to_string(i % 3 + 1);
    const std::string threads = i < 3 ? result["threads"].dump() : "1";
    EXPECT_TRUE(std::regex_match(markdown[6 + i], std::regex("\\| " + name + " \\| " + threads +
                                                             R"( \| [0-9]+\.[0-9]{6} \| [0-9]+\.[0-9]{3} \| valid \|)")))
        << markdown[6 + i];
  }
  // In the order they are written, each matched against its whole line. The iteration count is
  // that of a single pass, so it holds only for --passes 1.
  const char* const notes[] = {
      R"(All cores: median [0-9]+\.[0-9]{3}, min .* M iterations/s; spread .*)",
      R"(One core: median [0-9]+\.[0-9]{3}, min .* M iterations/s; spread .*)",
      R"(All cores over one core: [0-9]+\.[0-9]{2}\.)",
      R"(Iterations per cycle per processor: [0-9]+\.[0-9]{3} on all, [0-9]+\.[0-9]{3} on one; clock measured .*)",
      R"(Every count valid: 998,923,940 iterations a run\.)",
  };
  for (size_t i = 0; i < std::size(notes); ++i) {
    EXPECT_EQ(markdown[12 + 2 * i], "");
    EXPECT_TRUE(std::regex_match(markdown[13 + 2 * i], std::regex(notes[i]))) << markdown[13 + 2 * i];
  }
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2f", result["all_core_over_one_core"].get<double>());
  EXPECT_EQ(markdown[17], "All cores over one core: " + std::string(ratio) + ".");

  const Ended self = Run("compare r.json r.json");
  ASSERT_EQ(self.exitCode, 0) << self.err;
  // Of the nine pairs three are ties, counted as halves, and the others split evenly: 3 + 1.5 =
  // 4.5. Three and three runs split in 20 ways, so the smallest p is 2/20 = 0.1 and the confidence
  // can reach only 90 %, too little for a 95 % interval.
  EXPECT_NE(self.out.find("   ratio:     1.000 of the first (medians 1.000), no 95 % interval from 3 and 3 runs "
                          "(more are needed)\n"
                          "   test:      Mann-Whitney U = 4.5, p = 1 (normal approximation): no significant "
                          "difference (3 and 3 runs cannot show one: the smallest p they give is 0.1)\n"),
            std::string::npos)
      << self.out;
}

}  // namespace
}  // namespace orv
