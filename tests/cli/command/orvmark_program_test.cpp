// orvmark run as a program: its refusals (exit 2, one line on standard
// error, nothing on standard output, no file), valid runs on one, two and
// every processor with the exact counts of each kernel's rule, the report's
// form, the JSON's keys and types, and a build with one wrong count planted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/scenes.h"
#include "tests/support/reference.h"
#include "tests/support/scene_sums.h"
#include "tests/support/program_harness.h"
#include "tests/support/text_files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr uint64_t ProductPassTotal = scene_sums::ProductRulePassTotal;
constexpr uint64_t SixLanePassTotal = scene_sums::FirstSixByAdditionsPassTotal;

using OrvmarkRun = program_harness::Ended;

using test_text::ReadFile;
using test_text::Lines;

// Whether /proc/cpuinfo lists the flag (set there only where the kernel
// also saves the registers it needs).
bool HasFlag(const std::string& flag) {
  return std::regex_search(ReadFile("/proc/cpuinfo"), std::regex("\\bflags\\s*:.* " + flag + "( |\n)"));
}

// The AVX-512 subsets the wide kernel needs, as the system lists them (it
// lists them only where it saves the registers).
bool HasAvx512() { return HasFlag("avx512f") && HasFlag("avx512dq") && HasFlag("avx512bw") && HasFlag("avx512vl"); }

// What `auto` must pick: the widest kernel this processor runs; every
// kernel's counts have been tested on a processor that runs it.
bool IsAutoPick(const std::string& kernel) {
  if (HasAvx512()) return kernel == "avx512";
  if (HasFlag("avx2")) return kernel == "avx2";
  return kernel == "six-lane";
}

int AffinityCount() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  return CPU_COUNT(&allowed);
}

class Orvmark : public testing::Test {
 protected:
  // Runs the program in the empty directory work_, with environment settings
  // (shell words) in front.
  OrvmarkRun Run(const std::string& arguments, const std::string& program = ORVMARK,
                 const std::string& environment = "") {
    return RunRedirected(arguments, "", program, environment);
  }

  // The same with standard output sent where `output` (a shell redirection) says.
  OrvmarkRun RunRedirected(const std::string& arguments, const std::string& output,
                           const std::string& program = ORVMARK, const std::string& environment = "") {
    return program_harness::RunInShell("env " + environment + " " + program + " " + arguments + " " + output, dir_);
  }

  std::vector<std::string> FilesMade() { return directory_.PathsUnderWork(); }

  json ReadJson(const std::string& name) { return json::parse(ReadFile(work_ / name)); }

  program_harness::TestDirectory directory_{"orvmark-program-test-"};
  fs::path dir_ = directory_.Root();
  fs::path work_ = directory_.Work();
};

TEST_F(Orvmark, RefusesBadInputWithOneLineAndExitCodeTwo) {
  struct Case {
    std::string arguments;
    std::string message;  // the whole line on standard error
  };
  std::vector<Case> cases = {
      {"bogus --json r.json", "orvmark: The following argument was not expected: bogus"},
      {"--bogus --json r.json", "orvmark: The following argument was not expected: --bogus"},
      {"run --frobnicate", "orvmark: The following argument was not expected: --frobnicate"},
      {"--threads 0 --json r.json", "orvmark: --threads: 0 is not from 1 to 1024"},
      {"--threads 1025 --json r.json", "orvmark: --threads: 1025 is not from 1 to 1024"},
      {"--threads 99999999999", "orvmark: --threads: 99999999999 is not from 1 to 1024"},
      {"--threads two --json r.json", "orvmark: --threads: 'two' is not a whole number"},
      {"--threads 1.5", "orvmark: --threads: '1.5' is not a whole number"},
      {"--threads ''", "orvmark: --threads: '' is not a whole number"},
      {"--runs 0 --json r.json", "orvmark: --runs: 0 is not from 1 to 1000"},
      {"--runs 1001", "orvmark: --runs: 1001 is not from 1 to 1000"},
      {"--passes 0 --json r.json", "orvmark: --passes: 0 is not from 1 to 100000"},
      {"--passes 100001", "orvmark: --passes: 100001 is not from 1 to 100000"},
      {"--passes -1", "orvmark: --passes: -1 is not from 1 to 100000"},
      {"--warmup -1", "orvmark: --warmup: -1 is not from 0 to 100000"},
      {"--min-time 0.5s", "orvmark: --min-time: duration '0.5s' has an unknown unit '.' (use s, m or h)"},
      {"--min-time 5 --json r.json", "orvmark: --min-time: duration '5' needs a unit after its number: s, m or h"},
      {"stress --min-time 1s", "orvmark: The following arguments were not expected: 1s --min-time"},
      {"--warmup 100001", "orvmark: --warmup: 100001 is not from 0 to 100000"},
      {"scaling --warmup 1001", "orvmark: --warmup: 1001 is not from 0 to 1000"},
      {"info --warmup 0", "orvmark: info takes no --warmup"},
      {"--warmup 0 scaling", "orvmark: --warmup before scaling belongs to run; give scaling's options after its name"},
      {"stress --warmup 1", "orvmark: The following arguments were not expected: 1 --warmup"},
      {"--runs 2 --runs 3", "orvmark: --runs: At Most 1 required but received 2"},
      {"--kernel sse2 --json r.json", "orvmark: --kernel: sse2 not in {auto,avx512,avx2,six-lane,pair,portable}"},
      {"stress --kernel SVE", "orvmark: --kernel: SVE not in {auto,avx512,avx2,six-lane,pair,portable}"},
      // The 64-bit ARM kernels, by their names, on an x86-64 processor.
      {"--kernel neon --json r.json", "orvmark: this processor cannot run the neon kernel (it is not a 64-bit ARM "
                                      "processor)"},
      {"scaling --kernel sve", "orvmark: this processor cannot run the sve kernel (it is not a 64-bit ARM processor)"},
      {"--json", "orvmark: --json: 1 required TEXT missing"},
      {"--json ''", "orvmark: --json: the file name is empty"},
      {"--json missing/r.json", "orvmark: cannot write missing/r.json: No such file or directory"},
      {"--json .", "orvmark: cannot write .: Is a directory"},
      {"--json /proc/r.json", "orvmark: cannot write /proc/r.json: No such file or directory"},
      {"--threads 0 --json -", "orvmark: --threads: 0 is not from 1 to 1024"},
      {"--json - --kernel six-lane --runs 0", "orvmark: --runs: 0 is not from 1 to 1000"},
      {"info --threads 2", "orvmark: info takes no --threads"},
      {"--json r.json info", "orvmark: info takes no --json"},
      // An option's name where a file's is wanted, in every command.
      {"--json --threads", "orvmark: --json: --threads is an option, not a file name (write ./--threads for a file "
                           "of that name)"},
      {"--json -r.json", "orvmark: --json: -r.json is an option, not a file name (write ./-r.json for a file of "
                         "that name)"},
      {"stress --json --threads 2", "orvmark: --json: --threads is an option, not a file name (write ./--threads "
                                    "for a file of that name)"},
      {"scaling --json --chart c.png", "orvmark: --json: --chart is an option, not a file name (write ./--chart "
                                       "for a file of that name)"},
      {"scaling --chart --json", "orvmark: --chart: --json is an option, not a file name (write ./--json for a "
                                 "file of that name)"},
      // One file for both the JSON and the chart, however it is spelt.
      {"scaling --json c.svg --chart c.svg", "orvmark: --json and --chart name the same file: c.svg"},
      {"scaling --json ../work/c.png --chart ./c.png", "orvmark: --json and --chart name the same file: ./c.png"},
      {"scaling --json \"$PWD/c.png\" --chart c.png", "orvmark: --json and --chart name the same file: c.png"},
  };
  if (!HasFlag("avx512f")) {
    cases.push_back({"--kernel avx512 --json r.json", "orvmark: this processor cannot run the avx512 kernel (AVX-512)"});
  }
  if (!HasFlag("avx2")) {
    cases.push_back({"--kernel avx2 --json r.json", "orvmark: this processor cannot run the avx2 kernel (AVX2)"});
  }
  for (const Case& c : cases) {
    const OrvmarkRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.arguments;
    EXPECT_EQ(run.err, c.message + "\n") << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_TRUE(FilesMade().empty()) << c.arguments;
  }
}

TEST_F(Orvmark, HelpVersionAndInfo) {
  // Each command its own help: its usage line, its options and not another's.
  struct HelpCase {
    const char* arguments;
    const char* usage;
    std::vector<const char*> shown;
    std::vector<const char*> notShown;
  };
  // What --json - does, said plainly.
  const char* const JsonDash = "(with -, to standard output, and the report to standard error)";
  const HelpCase helps[] = {
      {"--help", "Usage: orvmark [OPTIONS] [SUBCOMMAND]",
       {"--kernel", "--threads", "--runs", "--passes", "--warmup", "--json", "info", "stress", "scaling", "compare"},
       {"--duration"}},
      {"run --help", "Usage: orvmark run [OPTIONS]",
       {"--kernel", "--threads", "--runs", "--passes", "--min-time", "--warmup", "--json", "--markdown", "--csv",
        JsonDash},
       {"Subcommands:", "--duration", "--chart"}},
      {"info --help", "Usage: orvmark info [OPTIONS]", {"--help"}, {"--kernel", "--runs", "--json", "Subcommands:"}},
      {"stress --help", "Usage: orvmark stress [OPTIONS]", {"--duration", "--threads", "--json", JsonDash},
       {"--runs", "--warmup"}},
      {"scaling --help", "Usage: orvmark scaling [OPTIONS]",
       {"--passes", "--warmup", "--chart", "--json", "--markdown", "--csv", JsonDash}, {"--runs"}},
      {"compare --help", "Usage: orvmark compare [OPTIONS] results...", {"--json", "--markdown", "--csv"},
       {"--runs", "--kernel", "--warmup", "Subcommands:"}},
  };
  for (const HelpCase& c : helps) {
    SCOPED_TRACE(c.arguments);
    const OrvmarkRun help = Run(c.arguments);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find(std::string("\n") + c.usage + "\n"), std::string::npos) << help.out;
    for (const char* text : c.shown) EXPECT_NE(help.out.find(text), std::string::npos) << text;
    for (const char* text : c.notShown) EXPECT_EQ(help.out.find(text), std::string::npos) << text;
  }

  const OrvmarkRun version = Run("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("orvmark [0-9]+\\.[0-9]+\n"))) << version.out;

  const OrvmarkRun info = Run("info");
  EXPECT_EQ(info.exitCode, 0);
  EXPECT_EQ(info.err, "");
  const std::string processors = std::to_string(AffinityCount());
  for (const std::string& line :
       {std::string("Processor: "), std::string("\nMachine:            "), std::string("\nSystem:             Linux"),
        std::string("\nClock:              "), std::string("  six-lane  SSE2     2 doubles a vector: runs here"),
        std::string("  pair      x87      1 double  a vector: runs here"), std::string("auto picks: "),
        "Logical processors: " + processors + " in the affinity mask", std::string("CPU quota: "),
        std::string("Default threads: ")}) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  }
  // The kinds of core, and where the one-core runs go: a processor of the
  // mask, the first of each kind.
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\nCore kinds: +(1 kind|[2-9] kinds): \\S"))) << info.out;
  std::smatch oneCore;
  ASSERT_TRUE(std::regex_search(info.out, oneCore, std::regex("\nOne-core runs on: +processor ([0-9]+)")))
      << info.out;
  cpu_set_t mask;
  CPU_ZERO(&mask);
  sched_getaffinity(0, sizeof mask, &mask);
  EXPECT_TRUE(CPU_ISSET(std::stoi(oneCore[1].str()), &mask)) << info.out;
  std::smatch picked;
  ASSERT_TRUE(std::regex_search(info.out, picked, std::regex("\nauto picks: +(\\S+)\n"))) << info.out;
  EXPECT_TRUE(IsAutoPick(picked[1].str())) << picked[1].str();
  const std::string avx2Line = "  avx2      AVX2     4 doubles a vector: ";
  EXPECT_NE(info.out.find(avx2Line + (HasFlag("avx2") ? "runs here\n" : "not on this processor\n")),
            std::string::npos)
      << info.out;
  const std::string avx512Line = "  avx512    AVX-512  8 doubles a vector: ";
  EXPECT_NE(info.out.find(avx512Line + (HasAvx512() ? "runs here\n" : "not on this processor\n")), std::string::npos)
      << info.out;
  EXPECT_EQ(info.out.find("not yet tested"), std::string::npos) << info.out;
  // The portable kernel runs everywhere; the 64-bit ARM kernels are not listed.
  EXPECT_NE(info.out.find("\n  portable  C++      1 double  a vector: runs here\n"), std::string::npos) << info.out;
  for (const char* arm : {"neon", "sve", "NEON", "SVE"}) EXPECT_EQ(info.out.find(arm), std::string::npos) << arm;
  // The vector sets the kernels may use, as the system lists them.
  std::vector<std::string> listed;
  if (HasFlag("avx")) listed.emplace_back("AVX");
  if (HasFlag("avx2")) listed.emplace_back("AVX2");
  if (HasAvx512()) listed.emplace_back("AVX-512");
  std::string sets = listed.empty() ? "x86: no vector set the kernels use" : "x86";
  for (size_t i = 0; i < listed.size(); ++i) sets += (i ? ", " : ": ") + listed[i];
  EXPECT_NE(info.out.find("\nInstruction sets:   " + sets + "\n"), std::string::npos) << sets << "\n" << info.out;
}

// The median of the speeds of runs (an array of run objects).
double MedianSpeed(const json& runs) {
  std::vector<double> speeds;
  for (const json& run : runs) speeds.push_back(run["million_iterations_per_second"]);
  std::sort(speeds.begin(), speeds.end());
  const size_t n = speeds.size();
  return n % 2 ? speeds[n / 2] : (speeds[n / 2 - 1] + speeds[n / 2]) / 2;
}

// Iterations per cycle on each processor, as the test works it out: the
// speed over the processors and over the mean of the two measured clocks.
void ExpectPerCycle(const json& perCycle, double speed, int processors, const json& machine) {
  ASSERT_TRUE(machine["measured_mhz_before"].is_number()) << "this machine's clock can be measured";
  ASSERT_TRUE(machine["measured_mhz_after"].is_number());
  const double mhz = (machine["measured_mhz_before"].get<double>() + machine["measured_mhz_after"].get<double>()) / 2;
  ASSERT_TRUE(perCycle.is_number()) << perCycle;
  EXPECT_NEAR(perCycle.get<double>(), speed / processors / mhz, 1e-12 * speed);
}

// A run's JSON against the keys a script reads, with their types. With
// oneCoreToo (no --threads), the same runs on one processor in one_core and
// the ratio of the medians; without, both null.
void ExpectResultJson(const json& result, const std::string& kernel, int threads, int passes, int runs,
                      uint64_t iterations, bool valid, bool oneCoreToo = false) {
  const std::pair<const char*, json::value_t> keys[] = {
      {"program", json::value_t::string},
      {"format", json::value_t::number_unsigned},
      {"version", json::value_t::string},
      {"processor", json::value_t::string},
      {"command", json::value_t::string},
      {"logical_processors", json::value_t::number_unsigned},
      {"kernel", json::value_t::string},
      {"threads", json::value_t::number_unsigned},
      {"passes", json::value_t::number_unsigned},
      {"iterations", json::value_t::number_unsigned},
      {"expected_iterations", json::value_t::number_unsigned},
      {"valid", json::value_t::boolean},
      {"runs", json::value_t::array},
      {"median_million_iterations_per_second", json::value_t::number_float},
  };
  for (const auto& [key, type] : keys) {
    ASSERT_TRUE(result.contains(key)) << key;
    // Whole numbers parse as unsigned when not negative.
    EXPECT_EQ(result[key].type(), type) << key;
  }
  EXPECT_EQ(result["program"], "orvmark");
  EXPECT_EQ(result["format"], 2);
  EXPECT_EQ(result["command"], "run");
  EXPECT_FALSE(result["processor"].get<std::string>().empty());
  EXPECT_EQ(result["kernel"], kernel);
  EXPECT_EQ(result["threads"], threads);
  EXPECT_EQ(result["logical_processors"], std::min(threads, AffinityCount()));
  EXPECT_EQ(result["passes"], passes);
  EXPECT_EQ(result["iterations"], iterations);
  EXPECT_EQ(result["expected_iterations"],
            static_cast<uint64_t>(passes) * (kernel == "six-lane" ? SixLanePassTotal : ProductPassTotal));
  EXPECT_EQ(result["valid"], valid);
  ASSERT_EQ(result["runs"].size(), static_cast<size_t>(runs));
  std::vector<double> speeds;
  for (const json& run : result["runs"]) {
    ASSERT_TRUE(run["seconds"].is_number_float());
    ASSERT_TRUE(run["million_iterations_per_second"].is_number_float());
    ASSERT_TRUE(run["valid"].is_boolean());
    EXPECT_GT(run["seconds"].get<double>(), 0.0);
    // The speed is the run's iterations over its time.
    EXPECT_NEAR(run["million_iterations_per_second"].get<double>(),
                run["iterations"].get<double>() / run["seconds"].get<double>() / 1e6,
                run["million_iterations_per_second"].get<double>() * 1e-9);
    speeds.push_back(run["million_iterations_per_second"]);
  }
  const double median = MedianSpeed(result["runs"]);
  EXPECT_DOUBLE_EQ(result["median_million_iterations_per_second"].get<double>(), median);
  ExpectPerCycle(result["iterations_per_cycle_per_processor"], median, result["logical_processors"], result["machine"]);
  const json& machine = result["machine"];
  EXPECT_EQ(machine["processors_allowed"], AffinityCount());
  const std::map<std::string, std::string> unitOf = {
      {"avx512", "AVX-512"}, {"avx2", "AVX2"}, {"six-lane", "SSE2"}, {"pair", "x87"}, {"portable", "C++"}};
  EXPECT_EQ(machine["instruction_set"], unitOf.at(kernel));
  if (!oneCoreToo) {
    EXPECT_TRUE(result["one_core"].is_null());
    EXPECT_TRUE(result["all_core_over_one_core"].is_null());
    return;
  }
  const json& one = result["one_core"];
  ASSERT_TRUE(one.is_object()) << one;
  EXPECT_EQ(one["threads"], 1);
  EXPECT_EQ(one["threads_started"], 1);
  ASSERT_EQ(one["runs"].size(), static_cast<size_t>(runs));
  for (const json& run : one["runs"]) {
    EXPECT_EQ(run["iterations"], static_cast<uint64_t>(passes) * (kernel == "six-lane" ? SixLanePassTotal
                                                                                       : ProductPassTotal));
    EXPECT_EQ(run["valid"], true);
  }
  const double oneMedian = MedianSpeed(one["runs"]);
  EXPECT_DOUBLE_EQ(one["median_million_iterations_per_second"].get<double>(), oneMedian);
  ExpectPerCycle(one["iterations_per_cycle_per_processor"], oneMedian, 1, machine);
  EXPECT_NEAR(result["all_core_over_one_core"].get<double>(), median / oneMedian, 1e-12 * median / oneMedian);
}

// No --threads: every processor's figure, then the one-core figure.
constexpr int DefaultThreads = 0;
// --threads with the number of processors this process may use: every
// processor's figure alone, where the count is the point.
constexpr int EveryProcessor = -1;

struct ValidCase {
  std::string kernel;
  int threads;  // a count, DefaultThreads or EveryProcessor
  int passes;
  int runs;
  uint64_t iterations;
};

void PrintTo(const ValidCase& c, std::ostream* out) {
  *out << c.kernel << ", ";
  if (c.threads == DefaultThreads) {
    *out << "default threads";
  } else if (c.threads == EveryProcessor) {
    *out << "a thread a processor";
  } else {
    *out << c.threads << " threads";
  }
  *out << ", " << c.passes << " passes";
}

class OrvmarkValid : public Orvmark, public testing::WithParamInterface<ValidCase> {};

TEST_P(OrvmarkValid, EveryRunValidWithTheExactCount) {
  const ValidCase& c = GetParam();
  if (c.kernel == "avx2" && !HasFlag("avx2")) GTEST_SKIP() << "this processor has no AVX2";
  if (c.kernel == "avx512" && !HasFlag("avx512f")) GTEST_SKIP() << "this processor has no AVX-512";
  // The counts are the point here, not the warm-up (its own test has it),
  // which would double the work of a one-pass case.
  std::string arguments = "--kernel " + c.kernel + " --passes " + std::to_string(c.passes) + " --runs " +
                          std::to_string(c.runs) + " --warmup 0 --json result.json";
  const int threads = c.threads > 0 ? c.threads : AffinityCount();
  if (c.threads != DefaultThreads) arguments += " --threads " + std::to_string(threads);
  const OrvmarkRun run = Run(arguments);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  ExpectResultJson(ReadJson("result.json"), c.kernel, threads, c.passes, c.runs, c.iterations, true,
                   c.threads == DefaultThreads);
  EXPECT_EQ(FilesMade().size(), 1u) << "only result.json";
}

// Ten passes of the x87 kernel on one core take most of a minute: fewer
// passes count passes x the pass total all the same. The counts on every
// processor are asked for with --threads, so that no one-core figure is
// measured beside them; one case of the default has both figures.
INSTANTIATE_TEST_SUITE_P(
    Runs, OrvmarkValid,
    testing::Values(ValidCase{"six-lane", 1, 1, 1, SixLanePassTotal}, ValidCase{"pair", 1, 1, 1, ProductPassTotal},
                    ValidCase{"six-lane", 2, 10, 1, 10 * SixLanePassTotal},
                    ValidCase{"pair", 2, 2, 1, 2 * ProductPassTotal},
                    ValidCase{"six-lane", EveryProcessor, 10, 2, 10 * SixLanePassTotal},
                    ValidCase{"pair", EveryProcessor, 2, 1, 2 * ProductPassTotal},
                    ValidCase{"six-lane", DefaultThreads, 1, 2, SixLanePassTotal},
                    // More workers than processors: they share them.
                    ValidCase{"six-lane", 17, 1, 1, SixLanePassTotal},
                    // The wide kernels follow the product rule.
                    ValidCase{"avx2", 1, 10, 1, 9989240250u}, ValidCase{"avx2", 2, 10, 1, 9989240250u},
                    ValidCase{"avx2", EveryProcessor, 10, 2, 9989240250u}, ValidCase{"avx512", 1, 10, 1, 9989240250u},
                    ValidCase{"avx512", EveryProcessor, 10, 1, 9989240250u},
                    // So does the portable kernel, on x86-64 as anywhere.
                    ValidCase{"portable", EveryProcessor, 1, 1, ProductPassTotal}));

TEST_F(Orvmark, MinTimeAddsPassesUntilEveryRunLastsIt) {
  const OrvmarkRun r = Run("--kernel six-lane --threads 2 --passes 1 --runs 1 --warmup 0 --min-time 1s --json -");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json result = json::parse(r.out);
  EXPECT_EQ(result["min_time_seconds"], 1);
  const int passes = result["passes"];
  EXPECT_GE(passes, 1);
  EXPECT_EQ(result["expected_iterations"], passes * SixLanePassTotal);
  EXPECT_EQ(result["valid"], true);
  ASSERT_EQ(result["runs"].size(), 1u);
  // How many depends on the machine's speed (the rule: PassesForMinimumTime's test).
  for (const json& run : result["runs"]) EXPECT_EQ(run["iterations"], passes * SixLanePassTotal);
  EXPECT_TRUE(std::regex_search(r.err, std::regex("\nWorkload: +" + std::to_string(passes) +
                                                  " pass(es)? of scenes 7\\.\\.0 a run, [0-9,]+ iterations "
                                                  "\\(enough for a run of at least 0:01\\)\n")))
      << r.err;
  // Without it, the passes as asked.
  const json asked = json::parse(Run("--kernel six-lane --threads 2 --passes 1 --runs 1 --warmup 0 --json -").out);
  EXPECT_EQ(asked["passes"], 1);
  EXPECT_TRUE(asked["min_time_seconds"].is_null());
}

TEST_F(Orvmark, DefaultsReportForPeopleAndJsonAloneOnStandardOutput) {
  const OrvmarkRun report = Run("--passes 1");
  EXPECT_EQ(report.exitCode, 0) << report.err;
  EXPECT_EQ(report.err, "");
  std::vector<std::string> lines = Lines(report.out);
  // A run of every processor under 100 ms is told in a line of its own:
  // whether one was depends on the machine and its load.
  bool shortRun = false;
  const std::regex runLine("run [0-9]+ +([0-9]+\\.[0-9]{6}) .*");
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, runLine) && std::stod(m[1].str()) < 0.1) shortRun = true;
  }
  const auto shortLine = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& line) { return line.rfind("short runs: ", 0) == 0; });
  EXPECT_EQ(shortLine != lines.end(), shortRun) << report.out;
  if (shortLine != lines.end()) {
    EXPECT_TRUE(std::regex_match(*shortLine, std::regex("short runs: the shortest lasted [0-9]+\\.[0-9] ms, under "
                                                        "100 ms, and its figure is much that of starting and ending "
                                                        "the workers; --min-time 1s times longer runs")))
        << *shortLine;
    lines.erase(shortLine);
  }
  const char* const patterns[] = {
      "orvmark [0-9]+\\.[0-9]+",
      "Processor: +\\S.*",
      "Machine: +\\S.*",
      "Core kinds: +(1 kind|[2-9] kinds): \\S.* \\(processors [0-9][-0-9,]*.*\\)",
      "System: +Linux.*; orvmark [0-9.]+ built by (gcc|clang|unknown) \\S+",
      "Clock: +([0-9]{1,3}(,[0-9]{3})* MHz measured|not measured); \\S.*",
      "Logical processors: +[1-9][0-9]* used of [1-9][0-9]* available.*",
      "Threads: +[1-9][0-9]*, one per processor in turn; then 1 alone, the one-core runs",
      "Kernel: +(avx512 \\(AVX-512\\)|avx2 \\(AVX2\\)|six-lane \\(SSE2\\)|pair \\(x87\\))",
      "Workload: +1 pass of scenes 7\\.\\.0 a run, (998,924,025|998,923,940) iterations, after 1 untimed pass",
      "-+",
      "Run +Time \\[s\\] +Speed \\[M iter/s\\] +Counts",
      "-+",
      "run 1 +[0-9]+\\.[0-9]{6} +[0-9]+\\.[0-9]{3} +valid",
      "run 2 +[0-9]+\\.[0-9]{6} +[0-9]+\\.[0-9]{3} +valid",
      "run 3 +[0-9]+\\.[0-9]{6} +[0-9]+\\.[0-9]{3} +valid",
      "one-core 1 +[0-9]+\\.[0-9]{6} +[0-9]+\\.[0-9]{3} +valid",
      "one-core 2 +[0-9]+\\.[0-9]{6} +[0-9]+\\.[0-9]{3} +valid",
      "one-core 3 +[0-9]+\\.[0-9]{6} +[0-9]+\\.[0-9]{3} +valid",
      "-+",
      "median +[0-9]+\\.[0-9]{3}",
      "min +[0-9]+\\.[0-9]{3}",
      "max +[0-9]+\\.[0-9]{3}",
      "spread: [0-9]+\\.[0-9]{2} % \\(\\(max - min\\) / median\\), coefficient of variation [0-9]+\\.[0-9]{2} %",
      "workers busy [0-9]+\\.[0-9] % of the timed span; waiting for the last pieces [0-9]+\\.[0-9] %, starting "
      "[0-9]+\\.[0-9] %",
      "one core: median [0-9]+\\.[0-9]{3}, min [0-9]+\\.[0-9]{3}, max [0-9]+\\.[0-9]{3}, spread [0-9]+\\.[0-9]{2} %, "
      "coefficient of variation [0-9]+\\.[0-9]{2} %",
      "all cores over one core: [0-9]+\\.[0-9]{2}",
      "iterations per cycle per processor: [0-9]+\\.[0-9]{3} on all, [0-9]+\\.[0-9]{3} on one",
      "clock measured: [0-9]{1,3}(,[0-9]{3})* MHz before the runs, [0-9]{1,3}(,[0-9]{3})* MHz after",
      "Result: valid \\(every scene's sum of counts as it must be, (998,924,025|998,923,940) iterations a run\\)",
  };
  ASSERT_EQ(lines.size(), std::size(patterns)) << report.out;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i] << "\n  against " << patterns[i];
  }

  // One figure with --threads: no one-core runs, one line of iterations per cycle.
  const OrvmarkRun one = Run("--kernel six-lane --threads 1 --passes 1 --runs 1 --warmup 0");
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_TRUE(std::regex_search(one.out, std::regex("\nThreads: +1, one per processor in turn\n"))) << one.out;
  EXPECT_TRUE(std::regex_search(one.out, std::regex("\nspread: .*\nworkers busy .*\niterations per cycle per processor: "
                                                    "[0-9]+\\.[0-9]{3}\nclock measured: .*\nResult: valid")))
      << one.out;
  EXPECT_EQ(one.out.find("one-core"), std::string::npos) << one.out;
  EXPECT_EQ(one.out.find("one core"), std::string::npos) << one.out;

  const OrvmarkRun scripted = Run("--passes 1 --runs 1 --json -");
  EXPECT_EQ(scripted.exitCode, 0) << scripted.err;
  const json result = json::parse(scripted.out);  // nothing but the JSON
  const std::string kernel = result["kernel"];
  EXPECT_TRUE(IsAutoPick(kernel)) << kernel;
  ExpectResultJson(result, kernel, AffinityCount(), 1, 1,
                   kernel == "six-lane" ? SixLanePassTotal : ProductPassTotal, true, true);
  EXPECT_NE(scripted.err.find("Result: valid"), std::string::npos) << "the report goes to standard error";
  EXPECT_TRUE(FilesMade().empty());
}

TEST_F(Orvmark, EndedByASignalLeavesNoFileBehind) {
  // A long run, ended once its pending JSON file is open: a file with no
  // name, seen only among the program's descriptors.
  const std::string script = "cd '" + work_.string() + "' && { " + ORVMARK +
                             " --kernel six-lane --threads 1 --passes 100000 --json r.json >'" +
                             (dir_ / "out").string() + "' 2>&1 & pid=$!; "
                             "until ls -l /proc/$pid/fd | grep -q '(deleted)'; do sleep 0.05; done; "
                             "kill -TERM $pid; wait $pid; echo $? >'" + (dir_ / "rc").string() + "'; }";
  ASSERT_EQ(std::system(script.c_str()), 0);
  EXPECT_EQ(ReadFile(dir_ / "rc"), "143\n");  // ended by SIGTERM
  EXPECT_TRUE(FilesMade().empty());
}

// The JSON and the chart in one file through a link (to a file there or
// not yet) or a second name of the same file: refused before any work, and
// every file as it was.
TEST_F(Orvmark, JsonAndChartInOneFileThroughALinkAreRefused) {
  std::ofstream(work_ / "kept.svg") << "earlier";
  fs::create_symlink("kept.svg", work_ / "latest.svg");
  fs::create_symlink("new.svg", work_ / "next.svg");
  fs::create_hard_link(work_ / "kept.svg", work_ / "second.svg");
  const auto sortedFiles = [this] {
    std::vector<std::string> files = FilesMade();
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> before = sortedFiles();
  for (const char* arguments : {"scaling --json latest.svg --chart kept.svg", "scaling --json next.svg --chart new.svg",
                                "scaling --json second.svg --chart kept.svg"}) {
    SCOPED_TRACE(arguments);
    const OrvmarkRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("orvmark: --json and --chart name the same file: "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(sortedFiles(), before);
    EXPECT_EQ(ReadFile(work_ / "kept.svg"), "earlier");
  }
}

// Run as root, --json onto a device, a FIFO or a link: the device and the
// FIFO are written, the link's file is replaced and the link stays. The
// device is the null device made in the test's own directory.
TEST_F(Orvmark, JsonOntoADeviceAFifoOrALinkWritesThroughIt) {
  // No warm-up pass: where the JSON goes is the point, not what runs first.
  const std::string run = "--kernel six-lane --threads 1 --passes 1 --runs 1 --warmup 0 --json ";
  const bool mknodAllowed = mknod((work_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (mknodAllowed) {
    const OrvmarkRun device = Run(run + "null");
    EXPECT_EQ(device.exitCode, 0) << device.err;
    EXPECT_TRUE(fs::is_character_file(work_ / "null"));
    EXPECT_EQ(FilesMade(), std::vector<std::string>{(work_ / "null").string()});
    fs::remove(work_ / "null");
  }

  ASSERT_EQ(mkfifo((work_ / "pipe").c_str(), 0600), 0);
  // Opened first without waiting, read after the run: the JSON fits in the pipe.
  const int reader = open((work_ / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const OrvmarkRun fifo = Run(run + "pipe");
  EXPECT_EQ(fifo.exitCode, 0) << fifo.err;
  std::string sent;
  char buffer[4096];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) sent.append(buffer, static_cast<size_t>(n));
  close(reader);
  ASSERT_FALSE(sent.empty());
  ExpectResultJson(json::parse(sent), "six-lane", 1, 1, 1, SixLanePassTotal, true);
  EXPECT_TRUE(fs::is_fifo(work_ / "pipe"));
  fs::remove(work_ / "pipe");

  fs::create_directory(work_ / "kept");
  std::ofstream(work_ / "kept" / "result.json") << "earlier";
  fs::create_symlink("kept/result.json", work_ / "latest.json");
  const OrvmarkRun link = Run(run + "latest.json");
  EXPECT_EQ(link.exitCode, 0) << link.err;
  EXPECT_TRUE(fs::is_symlink(work_ / "latest.json"));
  ExpectResultJson(ReadJson("kept/result.json"), "six-lane", 1, 1, 1, SixLanePassTotal, true);
  EXPECT_EQ(FilesMade().size(), 3u) << "the directory, its file and the link";
  if (!mknodAllowed) GTEST_SKIP() << "mknod is not permitted here: the device case was left out";
}

// --json naming one of the program's own descriptors (/dev/stdout,
// /dev/stderr, /proc/self/fd/1) is written through it after what the program
// wrote there before: a file the shell opened to append keeps what it had, a
// pipe gets the JSON. Nothing else is made.
TEST_F(Orvmark, JsonOntoAStandardDescriptorIsWrittenThroughIt) {
  const std::string run =
      std::string(ORVMARK) + " --kernel six-lane --threads 1 --passes 1 --runs 1 --warmup 0 --json ";
  struct Case {
    std::string line;    // run in work/, with the exit code into rc
    const char* output;  // the file that must hold what was there before, then the JSON
    const char* earlier;
  };
  const Case cases[] = {
      {"printf 'precious\\n' >log.txt; " + run + "/dev/stdout >>log.txt 2>err; echo $? >rc", "log.txt",
       "precious\n"},
      {"printf 'earlier\\n' >err.log; " + std::string(ORVMARK) +
           " stress --duration 1s --threads 1 --kernel six-lane --json /dev/stderr 2>>err.log >out; echo $? >rc",
       "err.log", "earlier\n"},
      {"{ " + run + "/dev/stdout 2>err; echo $? >rc; } | cat >piped", "piped", ""},
      {"{ " + run + "/proc/self/fd/1 2>err; echo $? >rc; } | cat >piped", "piped", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(program_harness::RunInShell(c.line, dir_).exitCode, 0);
    EXPECT_EQ(ReadFile(work_ / "rc"), "0\n") << ReadFile(work_ / "err");
    const std::string text = ReadFile(work_ / c.output);
    EXPECT_EQ(text.rfind(c.earlier, 0), 0u) << text.substr(0, 200);
    // The JSON last, whole, after the report where that went there too.
    const size_t at = text.find("{\n  \"program\": \"orvmark\"");
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_TRUE(json::accept(text.substr(at))) << text.substr(at, 300);
    EXPECT_EQ(json::parse(text.substr(at))["valid"], true);
    for (const std::string& made : FilesMade()) fs::remove(made);
  }
}

// Started with standard input, output or error closed, the program must not
// take their descriptors for its files: the JSON is then the JSON alone.
TEST_F(Orvmark, ClosedStandardDescriptorsAreNotTakenByTheJsonFile) {
  for (const char* closed : {">&-", "<&- >&-", ">&- 2>&-"}) {
    SCOPED_TRACE(closed);
    const OrvmarkRun run =
        RunRedirected("--kernel six-lane --threads 1 --passes 1 --runs 1 --warmup 0 --json out.json", closed);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ReadFile(work_ / "out.json");
    ASSERT_TRUE(json::accept(text)) << text.substr(0, 300);
    ExpectResultJson(json::parse(text), "six-lane", 1, 1, 1, SixLanePassTotal, true);
    EXPECT_EQ(FilesMade(), std::vector<std::string>{(work_ / "out.json").string()});
    fs::remove(work_ / "out.json");
  }
}

// A report that cannot be written ends with exit code 1 and one line on
// standard error, and leaves no file: standard output on a full device (made
// in the test's own directory), for a run, its JSON on standard output, the
// help, the version and info.
TEST_F(Orvmark, ReportOnAFullDeviceEndsWithExitOneAndOneLine) {
  const fs::path full = dir_ / "full";
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod is not permitted here";
  for (const char* arguments : {"--kernel six-lane --threads 1 --passes 1 --runs 1 --warmup 0 --json r.json",
                                "--kernel six-lane --threads 1 --passes 1 --runs 1 --warmup 0 --json -", "--help",
                                "run --help",
                                "--version", "info", "stress --duration 1s --threads 1 --json r.json"}) {
    SCOPED_TRACE(arguments);
    const OrvmarkRun run = RunRedirected(arguments, ">'" + full.string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    const std::string line = "orvmark: cannot write standard output: No space left on device\n";
    EXPECT_TRUE(run.err.size() >= line.size() && run.err.substr(run.err.size() - line.size()) == line) << run.err;
    EXPECT_EQ(run.err.find(line), run.err.size() - line.size()) << "told once";
    EXPECT_TRUE(FilesMade().empty());
    for (const std::string& made : FilesMade()) fs::remove_all(made);
  }
  EXPECT_TRUE(fs::is_character_file(full));
}

// A reader gone (`orvmark | head -c 1`): the program is not ended by
// SIGPIPE, it ends with exit code 1 and one line, and no pending file is
// left. The pipe has no reader from the start, so every write fails.
TEST_F(Orvmark, ReaderOfStandardOutputGoneEndsWithExitOneAndNoPendingFile) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const fs::path err = dir_ / "stderr";
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], 1);
    close(ends[1]);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errFile, 2);
    if (chdir(work_.c_str()) != 0) _exit(127);
    execl(ORVMARK, ORVMARK, "--kernel", "six-lane", "--threads", "1", "--passes", "1", "--runs", "2", "--json",
          "r.json", nullptr);
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(ReadFile(err), "orvmark: cannot write standard output: Broken pipe\n");
  EXPECT_TRUE(FilesMade().empty());
}

// Threads that cannot be started (the system refuses them, here a preloaded
// shim past the first N): the run goes on with the workers that started, says
// how many in the report and the JSON, and counts exactly; with none, one
// line and exit code 1, no file; never an abort.
TEST_F(Orvmark, WorkersThatCannotStartLeaveTheRunToThoseThatDid) {
  // The address sanitizer's runtime need not be first when a shim is preloaded.
  const std::string shim = std::string("LD_PRELOAD=") + THREAD_LIMIT_SHIM + " ASAN_OPTIONS=verify_asan_link_order=0";
  const OrvmarkRun some = Run("--kernel six-lane --threads 4 --passes 1 --runs 2 --json r.json", ORVMARK,
                              shim + " ORVMARK_THREADS_ALLOWED=2");
  EXPECT_EQ(some.exitCode, 0) << some.err;
  EXPECT_NE(some.out.find("\nThreads:            2 of 4 started (no more could be), one per processor in turn\n"),
            std::string::npos)
      << some.out;
  const json result = ReadJson("r.json");
  EXPECT_EQ(result["threads"], 4);
  EXPECT_EQ(result["threads_started"], 2);
  EXPECT_EQ(result["logical_processors"], std::min(2, AffinityCount()));
  EXPECT_EQ(result["iterations"], SixLanePassTotal);
  EXPECT_EQ(result["valid"], true);
  EXPECT_EQ(result["runs"].size(), 2u);

  const OrvmarkRun stress = Run("stress --kernel six-lane --threads 3 --duration 1s --json s.json", ORVMARK,
                                shim + " ORVMARK_THREADS_ALLOWED=1");
  EXPECT_EQ(stress.exitCode, 0) << stress.err;
  EXPECT_NE(stress.out.find("Stress test: six-lane kernel, 1 of 3 threads started, "), std::string::npos)
      << stress.out;
  EXPECT_EQ(ReadJson("s.json")["threads_started"], 1);
  fs::remove(work_ / "r.json");
  fs::remove(work_ / "s.json");

  for (const char* arguments : {"--kernel six-lane --threads 4 --passes 1 --runs 1 --json r.json",
                                "stress --kernel six-lane --threads 2 --duration 1s --json s.json",
                                "scaling --kernel six-lane --passes 1 --json c.json --chart c.png"}) {
    SCOPED_TRACE(arguments);
    const OrvmarkRun none = Run(arguments, ORVMARK, shim + " ORVMARK_THREADS_ALLOWED=0");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(Lines(none.err).size(), 1u) << none.err;
    EXPECT_NE(none.err.find("orvmark: no worker thread could be started: Resource temporarily unavailable\n"),
              std::string::npos)
        << none.err;
    EXPECT_TRUE(FilesMade().empty());
  }
}

// Numbers are decimal everywhere: a leading zero is no octal prefix.
TEST_F(Orvmark, NumbersWithLeadingZerosAreDecimal) {
  const OrvmarkRun run = Run("--kernel six-lane --threads 010 --passes 01 --runs 02 --json -");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json result = json::parse(run.out);
  EXPECT_EQ(result["threads"], 10);
  EXPECT_EQ(result["passes"], 1);
  EXPECT_EQ(result["runs"].size(), 2u);

  const OrvmarkRun stress = Run("stress --kernel six-lane --threads 08 --duration 01s --json -");
  ASSERT_EQ(stress.exitCode, 0) << stress.err;
  EXPECT_EQ(json::parse(stress.out)["threads"], 8);
  EXPECT_EQ(json::parse(stress.out)["duration_seconds"], 1);

  const OrvmarkRun scaling = Run("scaling --kernel six-lane --passes 02 --json -");
  ASSERT_EQ(scaling.exitCode, 0) << scaling.err;
  EXPECT_EQ(json::parse(scaling.out)["rows"][0]["pass_speeds"].size(), 2u);

  const OrvmarkRun big = Run("--threads 01025");
  EXPECT_EQ(big.exitCode, 2);
  EXPECT_EQ(big.err, "orvmark: --threads: 01025 is not from 1 to 1024\n");
}

// The six-lane kernel's sum of the scene with the planted fault's count at
// the row and column: one more, or one less where the count is 2400.
uint32_t SixLaneSumWithFault(int scene, int row, int column) {
  const uint32_t count =
      reference::SceneCounts(scene, reference::RealParts::FirstSixByAdditions)[row * ImageSize + column];
  return scene_sums::FirstSixByAdditions[scene] + (count == IterationLimit ? -1u : 1u);
}

TEST_F(Orvmark, PlantedWrongCountMakesItsRunInvalidWithPassAndScene) {
  // Run 2, pass 3, scene 5, row 300, column 7.
  const uint32_t sceneFive = scene_sums::FirstSixByAdditions[5];  // 47,006,478
  const uint32_t got = SixLaneSumWithFault(5, 300, 7);
  const OrvmarkRun run = Run("--kernel six-lane --threads 2 --runs 2 --passes 3 --json result.json",
                             ORVMARK_WITH_FAULT, "ORVMARK_PLANTED_FAULT='2 3 5 300 7'");
  EXPECT_EQ(run.exitCode, 1);
  const std::string expectedGot = got == sceneFive + 1 ? "47,006,479" : "47,006,477";
  EXPECT_EQ(run.err, "orvmark: run 2 is invalid: pass 3, scene 5: expected 47,006,478, got " + expectedGot + "\n");
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nrun 1 .* valid\nrun 2 .* INVALID\n"))) << run.out;
  EXPECT_NE(run.out.find("    wrong sum: pass 3, scene 5: expected 47,006,478, got " + expectedGot + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Result: INVALID"), std::string::npos);

  const json result = ReadJson("result.json");
  ExpectResultJson(result, "six-lane", 2, 3, 2, 3 * SixLanePassTotal - sceneFive + got, false);
  EXPECT_TRUE(result["runs"][0]["valid"].get<bool>());
  EXPECT_FALSE(result["runs"][1]["valid"].get<bool>());
  const json expectedMismatches = json::parse(
      "[{\"pass\": 3, \"scene\": null, \"expected\": " + std::to_string(SixLanePassTotal) +
      ", \"got\": " + std::to_string(SixLanePassTotal - sceneFive + got) + "}, {\"pass\": 3, \"scene\": 5, \"expected\": " +
      std::to_string(sceneFive) + ", \"got\": " + std::to_string(got) + "}]");
  EXPECT_EQ(result["runs"][1]["mismatches"], expectedMismatches);
  EXPECT_EQ(result["runs"][0]["mismatches"], json::array());
}

// Scene 0, the last a pass renders, is checked as every other: a wrong count
// there is named by its scene, in the run's lines, the last line and the JSON.
TEST_F(Orvmark, PlantedWrongCountInSceneZeroIsNamedByItsScene) {
  // Run 1, pass 1, scene 0 (whose sum is 144,531,206), row 599, column 599.
  const OrvmarkRun run = Run("--kernel six-lane --threads 2 --runs 1 --passes 1 --warmup 0 --json -",
                             ORVMARK_WITH_FAULT, "ORVMARK_PLANTED_FAULT='1 1 0 599 599'");
  EXPECT_EQ(run.exitCode, 1);
  const uint32_t got = SixLaneSumWithFault(0, 599, 599);
  // With the JSON on standard output, the text goes to standard error.
  const std::string named = std::string("pass 1, scene 0: expected 144,531,206, got ") +
                            (got > scene_sums::FirstSixByAdditions[0] ? "144,531,207" : "144,531,205") + "\n";
  EXPECT_NE(run.err.find("\n    wrong sum: " + named), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.ends_with("\norvmark: run 1 is invalid: " + named)) << run.err;
  const json result = json::parse(run.out);
  ASSERT_EQ(result["runs"][0]["mismatches"].size(), 2u) << run.out;
  EXPECT_EQ(result["runs"][0]["mismatches"][1]["scene"], 0);
  EXPECT_EQ(result["runs"][0]["mismatches"][1]["got"], got);
}

// The one-core runs are checked as every run is: a wrong count in one (the
// planted fault's run numbers go on from every processor's runs to them)
// makes the result invalid and is told as the one-core run's.
TEST_F(Orvmark, WrongCountInAOneCoreRunMakesTheResultInvalid) {
  const uint32_t sceneFive = scene_sums::FirstSixByAdditions[5];
  const uint32_t got = SixLaneSumWithFault(5, 300, 7);
  const OrvmarkRun run = Run("--kernel six-lane --runs 1 --passes 1 --warmup 0 --json result.json",
                             ORVMARK_WITH_FAULT, "ORVMARK_PLANTED_FAULT='2 1 5 300 7'");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "orvmark: one-core run 1 is invalid: pass 1, scene 5: expected 47,006,478, got " +
                         std::string(got == sceneFive + 1 ? "47,006,479" : "47,006,477") + "\n");
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nrun 1 .* valid\none-core 1 .* INVALID\n"))) << run.out;
  const json result = ReadJson("result.json");
  EXPECT_EQ(result["valid"], false);
  EXPECT_EQ(result["runs"][0]["valid"], true);
  EXPECT_EQ(result["iterations"], SixLanePassTotal) << "every processor's runs counted right";
  EXPECT_EQ(result["one_core"]["valid"], false);
  EXPECT_EQ(result["one_core"]["runs"][0]["iterations"], SixLanePassTotal - sceneFive + got);
}

// --warmup P renders P untimed passes before the first timed run of each
// figure (and, in scaling, before each thread count): the processor time
// grows by them, the timed runs count as before.
TEST_F(Orvmark, WarmupPassesRunBeforeTheTimedRunsAndAreNotCounted) {
  const std::string run = "--kernel six-lane --threads 1 --passes 1 --runs 1 --json - --warmup ";
  const OrvmarkRun none = Run(run + "0");
  const OrvmarkRun two = Run(run + "2");
  ASSERT_EQ(none.exitCode, 0) << none.err;
  ASSERT_EQ(two.exitCode, 0) << two.err;
  const json withNone = json::parse(none.out);
  const json withTwo = json::parse(two.out);
  EXPECT_EQ(withNone["warmup_passes"], 0);
  EXPECT_EQ(withTwo["warmup_passes"], 2);
  EXPECT_EQ(withTwo["iterations"], SixLanePassTotal);
  EXPECT_EQ(withTwo["runs"][0]["iterations"], SixLanePassTotal);
  EXPECT_NE(two.err.find(" iterations, after 2 untimed passes\n"), std::string::npos) << two.err;
  EXPECT_NE(none.err.find(" iterations\n-"), std::string::npos) << none.err;
  // One pass against three: about three times the processor time.
  EXPECT_GT(two.processorSeconds, 2 * none.processorSeconds)
      << none.processorSeconds << " s without, " << two.processorSeconds << " s with";
}

// Scaling on one processor (one thread count) the same way.
TEST_F(Orvmark, WarmupPassesRunBeforeEachThreadCountOfScalingAndAreNotCounted) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  const std::string oneProcessor = "taskset -c " + std::to_string(first) + " " + ORVMARK;
  const std::string scaling = "scaling --kernel six-lane --passes 1 --json - --warmup ";
  const OrvmarkRun scalingNone = Run(scaling + "0", oneProcessor);
  const OrvmarkRun scalingTwo = Run(scaling + "2", oneProcessor);
  ASSERT_EQ(scalingNone.exitCode, 0) << scalingNone.err;
  ASSERT_EQ(scalingTwo.exitCode, 0) << scalingTwo.err;
  EXPECT_EQ(json::parse(scalingTwo.out)["warmup_passes"], 2);
  EXPECT_EQ(json::parse(scalingTwo.out)["rows"][0]["pass_speeds"].size(), 1u) << "the warm-up is in no figure";
  EXPECT_GT(scalingTwo.processorSeconds, 2 * scalingNone.processorSeconds)
      << scalingNone.processorSeconds << " s without, " << scalingTwo.processorSeconds << " s with";
}

}  // namespace
}  // namespace orv
