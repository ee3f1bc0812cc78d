// The machine a result was measured on, read once before the first timed
// run: the processor, its topology, caches and clocks, the memory, the
// system, orvmark's own build and the clock measured before and after the
// runs. Whatever the system does not tell is absent (null in the JSON),
// never a guess. Every field, its JSON key and meaning: docs/result-format.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/host/core_kinds.h"

namespace orv::cli {

// orvmark's own build.
struct BuildFacts {
  std::string version;          // of orvmark
  std::string compiler;         // "gcc", "clang" or "unknown"
  std::string compilerVersion;  // "12.2.0"
};

struct MachineFacts {
  std::string brand;                   // the processor's brand string
  std::optional<std::string> vendor;   // "AuthenticAMD", "GenuineIntel"
  std::optional<int> family;           // with the extended family added, as the maker counts it
  std::optional<int> model;            // with the extended model
  std::optional<int> stepping;
  std::optional<std::string> microcode;  // the revision, as the system gives it ("0x1000065")
  std::optional<int> processorsOnline;
  int processorsAllowed = 0;           // that this process may use (AffinityProcessors)
  std::optional<bool> smt;             // simultaneous multithreading active
  std::optional<int> cores;            // physical cores of the online processors
  std::optional<int> sockets;
  std::optional<int> numaNodes;
  // The kinds of core of the online processors, the fastest first; one
  // where they are all alike (core_kinds.h).
  std::vector<CoreKind> coreKinds;
  // One cache of each level, as the processor measured sees it.
  std::optional<int64_t> l1dBytes;
  std::optional<int64_t> l2Bytes;
  std::optional<int64_t> l3Bytes;
  // Of the processor measured, from the frequency driver (Windows: its power information).
  std::optional<double> baseMhz;
  std::optional<double> maxMhz;
  std::optional<std::string> governor;
  std::optional<bool> boost;
  std::optional<int64_t> memoryBytes;
  std::optional<int> cpuQuotaProcessors;  // the CPU quota (ReadCpuQuota) in whole processors, rounded up
  std::string system = "Linux";           // the operating system: "Linux" or "Windows"
  std::optional<std::string> osRelease;   // its release: Linux's kernel release, Windows' version and build
  std::optional<bool> virtualMachine;     // the processor says it runs under a hypervisor
  // The processor's clock by a dependent-add chain, before the first timed
  // run and after the last (MeasureClockMhz).
  std::optional<double> measuredMhzBefore;
  std::optional<double> measuredMhzAfter;
  BuildFacts build;
  std::string instructionSet;  // of the kernel that ran: "AVX-512", "AVX2", "SSE2", "x87", "SVE, 256-bit"

  // The mean of the clocks measured before and after, or the one measured.
  std::optional<double> MeasuredMhz() const;
};

// The compiler that built this program and its version.
BuildFacts BuildOfThisProgram(const std::string& version);

// Everything but the measured clocks and the instruction set: the processor's
// own identity, the system's own sources (MachineFromSystem), the affinity
// mask's size and the quota.
// `processor` is the one whose caches and clocks are read (-1: the first
// online).
MachineFacts ReadMachine(int processor, int processorsAllowed, std::optional<int> cpuQuotaProcessors,
                         const std::string& version);

// The machine as every command reads it before its first timed run: the
// record of the processors of the affinity mask (`processors`, in its order)
// and the quota, the instruction set of the kernel about to run ("" where
// none is), and the clock of the first of those processors, the one the
// first worker is bound to (wherever the thread runs, for none).
MachineFacts MachineBeforeRuns(const std::vector<int>& processors, std::optional<int> cpuQuotaProcessors,
                               const std::string& instructionSet, const std::string& version);

// The clock of that processor again, after the last timed run.
void MeasureClockAfterRuns(MachineFacts& machine, const std::vector<int>& processors);

}  // namespace orv::cli
