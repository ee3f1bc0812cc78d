// What an x86 processor runs, from sources apart from orvmark's reading of
// CPUID and XGETBV: the feature bits and saved states as the processor
// manuals define them, and the flags of /proc/cpuinfo, which Linux lists for
// avx, avx2 and the avx512 subsets only where it also saves their registers.
#pragma once

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace orv::x86_facts {

// CPUID leaf 1, ECX.
constexpr uint32_t OsXsave = 1u << 27, Avx = 1u << 28;
// CPUID leaf 7, sub-leaf 0, EBX.
constexpr uint32_t Avx2 = 1u << 5;
constexpr uint32_t Avx512F = 1u << 16, Avx512Dq = 1u << 17, Avx512Bw = 1u << 30, Avx512Vl = 1u << 31;
constexpr uint32_t Avx512All = Avx512F | Avx512Dq | Avx512Bw | Avx512Vl;
// XCR0: x87 (bit 0), SSE (1), AVX upper halves (2), opmask (5), ZMM upper
// halves (6), ZMM16-31 (7).
constexpr uint32_t YmmSaved = 0x7, ZmmSaved = 0xe7;

// The flags of the first processor; empty where there is no /proc/cpuinfo.
inline std::set<std::string> CpuinfoFlags() {
  std::ifstream in("/proc/cpuinfo");
  std::set<std::string> flags;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word; words >> word;) flags.insert(word);
    break;
  }
  return flags;
}

// AVX-512 as the kernel needs it: F, DQ, BW and VL.
inline bool HasAvx512(const std::set<std::string>& flags) {
  return flags.count("avx512f") && flags.count("avx512dq") && flags.count("avx512bw") && flags.count("avx512vl");
}

}  // namespace orv::x86_facts
