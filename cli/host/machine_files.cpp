/*
 * Reads small text files under a root directory and turns them into the fields of a MachineFacts.
 * TextIn trims a file's text, and WholeIn, MhzIn, FlagIn and CountIn build on it with ever
 * stricter readings; FieldOf instead picks one line out of a longer file. MachineFromFiles joins
 * them: it reads the online list first, because the topology and the default processor depend on
 * it. Failure travels as an absent optional, so one unreadable file costs its own fields and the
 * rest are still read.
 */
#include "cli/host/machine_files.h"

#include "cli/host/core_kinds_files.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

namespace orv::cli {
namespace {

namespace fs = std::filesystem;

// A whole number that is all of the text.
std::optional<int64_t> Whole(const std::string& text) {
  // from_chars skips no blanks and takes no plus sign, and `stop` must reach the end, so "12 kB"
  // and " 12" are refused. A number too large for int64_t comes back as an error, not as a wrapped
  // value.
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0) return std::nullopt;
  return value;
}

// "1" true, "0" false.
std::optional<bool> FlagIn(const fs::path& file) {
  const std::optional<int64_t> value = WholeIn(file);
  // WholeIn has already refused negative numbers, so only values above 1 are left to turn away.
  if (!value || *value > 1) return std::nullopt;
  return *value == 1;
}

// The value of the first "NAME<blanks>: VALUE" line of a /proc file.
std::optional<std::string> FieldOf(const fs::path& file, const std::string& name) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    // For a key of nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the whole
    // key is erased instead of the call failing.
    key.erase(key.find_last_not_of(" \t") + 1);
    if (key != name) continue;
    const size_t value = line.find_first_not_of(" \t", colon + 1);
    // The first line with the name decides: if its value is blank the field is absent, and later
    // lines are not tried.
    if (value == std::string::npos) return std::nullopt;
    std::string text = line.substr(value);
    text.erase(text.find_last_not_of(" \t\r") + 1);
    return text;
  }
  return std::nullopt;
}

// Counts the members of a list, not its ranges: "0-1" gives 2. An empty list is absent rather than
// 0.
std::optional<int> CountIn(const fs::path& file) {
  const std::optional<std::string> text = TextIn(file);
  if (!text) return std::nullopt;
  const std::optional<std::vector<int>> list = ProcessorListOf(*text);
  if (!list || list->empty()) return std::nullopt;
  return static_cast<int>(list->size());
}

void ReadTopology(const fs::path& cpus, const std::vector<int>& online, MachineFacts& facts) {
  // Core numbers may repeat from one package to the next, so a core is known by its package and
  // core together. Two packages with cores 0 and 1 each make four pairs and two sockets, while two
  // processors of one core insert the same pair once.
  std::set<std::pair<int64_t, int64_t>> cores;
  std::set<int64_t> sockets;
  for (const int n : online) {
    const fs::path topology = cpus / ("cpu" + std::to_string(n)) / "topology";
    const std::optional<int64_t> package = WholeIn(topology / "physical_package_id");
    const std::optional<int64_t> core = WholeIn(topology / "core_id");
    if (!package || !core) return;  // a part would be a guess
    cores.insert({*package, *core});
    sockets.insert(*package);
  }
  if (cores.empty()) return;
  facts.cores = static_cast<int>(cores.size());
  facts.sockets = static_cast<int>(sockets.size());
}

void ReadCaches(const fs::path& cache, MachineFacts& facts) {
  std::error_code error;
  // With the error code given, a missing cache directory yields an empty range instead of an
  // exception, and the cache fields stay absent.
  for (const fs::directory_entry& index : fs::directory_iterator(cache, error)) {
    if (index.path().filename().string().rfind("index", 0) != 0) continue;
    const std::optional<int64_t> level = WholeIn(index.path() / "level");
    const std::optional<std::string> type = TextIn(index.path() / "type");
    const std::optional<std::string> size = TextIn(index.path() / "size");
    if (!level || !type || !size) continue;
    const std::optional<int64_t> bytes = CacheBytesOf(*size);
    if (!bytes) continue;
    // Level 1 has to be exactly "Data", which keeps the instruction cache out; levels 2 and 3 also
    // take "Unified".
    if (*level == 1 && *type == "Data") facts.l1dBytes = bytes;
    if (*level == 2 && *type != "Instruction") facts.l2Bytes = bytes;
    if (*level == 3 && *type != "Instruction") facts.l3Bytes = bytes;
  }
}

}  // namespace

std::optional<std::string> TextIn(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const size_t first = s.find_first_not_of(" \t\r\n");
  // Text of blanks alone ends here, so the substr below has a first and a last character to work
  // with.
  if (first == std::string::npos) return std::nullopt;
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<int64_t> WholeIn(const fs::path& file) {
  const std::optional<std::string> text = TextIn(file);
  return text ? Whole(*text) : std::nullopt;
}

std::optional<double> MhzIn(const fs::path& file) {
  const std::optional<int64_t> kHz = WholeIn(file);
  if (!kHz || *kHz == 0) return std::nullopt;
  // sysfs gives kHz: 3600000 becomes 3600 MHz.
  return static_cast<double>(*kHz) / 1000.0;
}

std::optional<std::vector<int>> ProcessorListOf(const std::string& text) {
  std::vector<int> processors;
  std::string list = text;
  list.erase(list.find_last_not_of(" \t\r\n") + 1);
  // Empty text is a valid list of no processors, unlike malformed text, which gives no list.
  // Callers therefore check for both.
  if (list.empty()) return processors;
  std::istringstream in(list);
  for (std::string range; std::getline(in, range, ',');) {
    const size_t dash = range.find('-');
    const std::optional<int64_t> low = Whole(range.substr(0, dash));
    // A single number is a range whose ends are equal: "8" gives 8 to 8. An open range such as
    // "4-" fails, because Whole refuses the empty text after the dash.
    const std::optional<int64_t> high = dash == std::string::npos ? low : Whole(range.substr(dash + 1));
    constexpr int64_t MostProcessors = 1 << 20;
    // The upper bound keeps a damaged file from filling memory in the loop below and keeps each
    // number within an int.
    if (!low || !high || *high < *low || *high >= MostProcessors) return std::nullopt;
    for (int64_t n = *low; n <= *high; ++n) processors.push_back(static_cast<int>(n));
  }
  // Sorting brings duplicates from overlapping ranges together, which unique needs; "2-3,0-2"
  // becomes 0, 1, 2, 3.
  std::sort(processors.begin(), processors.end());
  processors.erase(std::unique(processors.begin(), processors.end()), processors.end());
  return processors;
}

std::optional<int64_t> CacheBytesOf(const std::string& text) {
  if (text.empty()) return std::nullopt;
  int64_t unit = 1;
  std::string digits = text;
  switch (digits.back()) {
    case 'K': unit = int64_t{1} << 10; break;
    case 'M': unit = int64_t{1} << 20; break;
    case 'G': unit = int64_t{1} << 30; break;
    // Zero marks that there is no suffix, so the last character is kept as a digit and the unit
    // goes back to 1 below. An unknown letter stays in the text too, and Whole then refuses it.
    default: unit = 0; break;
  }
  if (unit != 0) {
    digits.pop_back();
  } else {
    unit = 1;
  }
  const std::optional<int64_t> value = Whole(digits);
  // Dividing the limit by the unit tests for overflow without overflowing itself. "48K" passes and
  // gives 48 * 1024 = 49152.
  if (!value || *value == 0 || *value > std::numeric_limits<int64_t>::max() / unit) return std::nullopt;
  return *value * unit;
}

MachineFacts MachineFromFiles(const fs::path& root, int processor, const std::string& allAlikeName) {
  MachineFacts facts;
  const fs::path cpus = root / "sys/devices/system/cpu";
  facts.microcode = FieldOf(root / "proc/cpuinfo", "microcode");

  std::vector<int> online;
  if (const std::optional<std::string> text = TextIn(cpus / "online")) {
    if (const std::optional<std::vector<int>> list = ProcessorListOf(*text)) online = *list;
  }
  if (!online.empty()) facts.processorsOnline = static_cast<int>(online.size());
  facts.smt = FlagIn(cpus / "smt/active");
  ReadTopology(cpus, online, facts);
  facts.numaNodes = CountIn(root / "sys/devices/system/node/online");

  // Without a readable online list the default falls back to processor 0.
  if (processor < 0) processor = online.empty() ? 0 : online.front();
  const fs::path own = cpus / ("cpu" + std::to_string(processor));
  ReadCaches(own / "cache", facts);
  facts.baseMhz = MhzIn(own / "cpufreq/base_frequency");
  facts.maxMhz = MhzIn(own / "cpufreq/cpuinfo_max_freq");
  facts.governor = TextIn(own / "cpufreq/scaling_governor");
  facts.boost = FlagIn(cpus / "cpufreq/boost");
  // no_turbo is asked only where the boost file gave no answer, and its sense is reversed: 1 there
  // means boost is off.
  if (!facts.boost) {
    if (const std::optional<bool> noTurbo = FlagIn(cpus / "intel_pstate/no_turbo")) facts.boost = !*noTurbo;
  }

  if (const std::optional<std::string> total = FieldOf(root / "proc/meminfo", "MemTotal")) {
    // "24594816 kB"
    const size_t blank = total->find(' ');
    const std::optional<int64_t> kB = Whole(total->substr(0, blank));
    // The unit must be exactly "kB", or the figure is dropped. For the line above, 24594816 * 1024
    // gives 25185091584 bytes.
    if (kB && *kB <= std::numeric_limits<int64_t>::max() / 1024 && blank != std::string::npos &&
        total->substr(blank + 1) == "kB") {
      facts.memoryBytes = *kB * 1024;
    }
  }
  facts.osRelease = TextIn(root / "proc/sys/kernel/osrelease");
  facts.coreKinds = CoreKindsOf(ProcessorKindFactsFromFiles(root), allAlikeName);
  return facts;
}

}  // namespace orv::cli
