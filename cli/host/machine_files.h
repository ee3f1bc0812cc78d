// The machine as Linux describes it in /proc and /sys, read from a root
// directory (the system's own "/", or a test's copy of some of its files).
// A file that is absent or does not read as expected leaves its field
// absent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/host/machine.h"

namespace orv::cli {

// The processors of a list as Linux writes them ("0-3,8,10-11\n"), in
// ascending order; none for text that is not such a list.
std::optional<std::vector<int>> ProcessorListOf(const std::string& text);

// A cache size as sysfs writes it ("48K", "32768K", "2M", "512"), in bytes.
std::optional<int64_t> CacheBytesOf(const std::string& text);

// One file of /proc or /sys: its text with blanks and line ends at either
// end removed (none where it cannot be read or is empty); a whole number
// that is all of it (none for a negative one); a frequency in kHz as MHz
// (none for 0).
std::optional<std::string> TextIn(const std::filesystem::path& file);
std::optional<int64_t> WholeIn(const std::filesystem::path& file);
std::optional<double> MhzIn(const std::filesystem::path& file);

// From the files under root:
//   microcode      proc/cpuinfo, the first "microcode" line
//   online         sys/devices/system/cpu/online
//   smt            sys/devices/system/cpu/smt/active ("1" or "0")
//   cores, sockets sys/devices/system/cpu/cpuN/topology/{core_id,physical_package_id}
//                  of every online N: distinct pairs, distinct packages
//   numa nodes     sys/devices/system/node/online
//   caches         sys/devices/system/cpu/cpuP/cache/index*/{level,type,size}
//   clocks         sys/devices/system/cpu/cpuP/cpufreq/{base_frequency,cpuinfo_max_freq} (kHz),
//                  .../scaling_governor
//   boost          sys/devices/system/cpu/cpufreq/boost, else the inverse of
//                  sys/devices/system/cpu/intel_pstate/no_turbo
//   memory         proc/meminfo, MemTotal (kB)
//   release        proc/sys/kernel/osrelease
//   core kinds     CoreKindsOf the files' facts (ProcessorKindFactsFromFiles),
//                  the one kind of processors all alike named `allAlikeName`
// P is `processor`, or the first online processor for -1. The fields not
// listed here are left as they are in a MachineFacts{}.
MachineFacts MachineFromFiles(const std::filesystem::path& root, int processor,
                              const std::string& allAlikeName = "unknown processor");

}  // namespace orv::cli
