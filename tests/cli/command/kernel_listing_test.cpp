// --list-kernels, the hidden option the shell's completion of --kernel asks
// (completion/orvmark.bash): the kernels this processor runs, by the flags
// Linux lists for it, from orvmark and from orvmark-mpi alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_harness.h"
#include "tests/support/x86_processor_facts.h"

namespace orv {
namespace {

using program_harness::Ended;

// What --kernel runs on this x86-64 processor, widest first: auto, avx512
// and avx2 where Linux lists their flags, then six-lane (SSE2), pair (x87)
// and portable, which every x86-64 processor runs.
std::string KernelsThisProcessorRuns() {
  const std::set<std::string> flags = x86_facts::CpuinfoFlags();
  std::string kernels = "auto\n";
  if (x86_facts::HasAvx512(flags)) kernels += "avx512\n";
  if (flags.count("avx2")) kernels += "avx2\n";
  return kernels + "six-lane\npair\nportable\n";
}

TEST(KernelListing, NamesTheKernelsThisProcessorRunsAndEndsAtOnce) {
  if (x86_facts::CpuinfoFlags().empty()) GTEST_SKIP() << "no /proc/cpuinfo flags to compare with";
  struct Case {
    std::vector<std::string> words;
    const char* why;
  };
  std::vector<Case> cases = {
      {program_harness::Arguments(ORVMARK, "--list-kernels"), "alone"},
      {program_harness::Arguments(ORVMARK, "--threads 2 --kernel pair --list-kernels"),
       "after run's options: no run is made"},
  };
#ifdef ORVMARK_MPI
  // Without a command, which orvmark-mpi otherwise requires; outside mpirun,
  // a job of its own. Under the leak checker with whole stacks, so that the
  // suppressions of what Open MPI keeps to the end name its libraries
  // (tests/support/lsan.supp).
  std::vector<std::string> mpi = program_harness::Arguments(ORVMARK_MPI, "--list-kernels");
  if (const char* leakOptions = std::getenv("LSAN_OPTIONS")) {
    mpi.insert(mpi.begin(), {"/usr/bin/env", std::string("LSAN_OPTIONS=") + leakOptions + ":fast_unwind_on_malloc=0"});
  }
  cases.push_back({mpi, "orvmark-mpi, with no command"});
#endif
  program_harness::TestDirectory directory("orvmark-kernel-listing-");
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.words) line += word + " ";
    SCOPED_TRACE(line + ": " + c.why);
    const Ended run = program_harness::Run(c.words, directory.Root(), std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, KernelsThisProcessorRuns());
    EXPECT_EQ(run.err, "");
  }
}

TEST(KernelListing, IsLeftOutOfTheHelp) {
  program_harness::TestDirectory directory("orvmark-kernel-listing-");
  for (const char* line : {"--help", "run --help", "stress --help"}) {
    SCOPED_TRACE(line);
    const Ended run = program_harness::Run(program_harness::Arguments(ORVMARK, line), directory.Root());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("--kernel"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("--list-kernels"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace orv
