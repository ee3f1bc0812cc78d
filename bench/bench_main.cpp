// The kernel benchmark's entry. The processor's instruction sets are asked
// once, before any benchmark runs, as the programs do before their timed run.
#include <benchmark/benchmark.h>

#include "core/instruction_sets.h"

int main(int argc, char** argv) {
  orv::InitInstructionSets();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
