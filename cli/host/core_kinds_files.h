// What Linux tells of each processor's kind in /sys, read from a root
// directory (the system's own "/", or a test's copy of some of its files),
// as machine_files.h reads the rest of the machine. A file that is absent or
// does not read as expected leaves its field absent.
#pragma once

#include <filesystem>
#include <vector>

#include "cli/host/core_kinds.h"

namespace orv::cli {

// One ProcessorKindFacts for each online processor, in ascending order,
// from the files under root (each cpuN under sys/devices/system/cpu/):
//   processors   sys/devices/system/cpu/online; none where it does not read
//   core         cpuN/topology/{physical_package_id,core_id}: each distinct
//                pair one id, numbered in the order first met
//   hybridType   "performance" for the processors of sys/devices/cpu_core/cpus,
//                "efficient" for those of sys/devices/cpu_atom/cpus (Intel's
//                hybrid parts, one PMU a kind)
//   part         cpuN/regs/identification/midr_el1, named by ArmProcessorName
//   capacity     cpuN/cpu_capacity
//   highestPerf  cpuN/acpi_cppc/highest_perf
//   maxMhz       cpuN/cpufreq/cpuinfo_max_freq (kHz)
std::vector<ProcessorKindFacts> ProcessorKindFactsFromFiles(const std::filesystem::path& root);

}  // namespace orv::cli
