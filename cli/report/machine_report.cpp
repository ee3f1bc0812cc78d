/*
 * Builds the text lines that describe the machine for people. MachineLines is the outermost: it
 * pads each label and sets behind it the text of MachineText, CoreKindsText, SystemText or
 * MeasuredClockText. These collect the facts that are known in a list of parts and join them with
 * commas, so an absent fact leaves no gap or stray separator. The text depends on the arguments
 * alone, with no state kept between calls.
 */
#include "cli/report/machine_report.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/report/text_format.h"

namespace orv::cli {
namespace {

std::string Mhz(double mhz) { return Grouped(static_cast<uint64_t>(std::llround(mhz))) + " MHz"; }

// A label as long as width or longer is returned whole, with no space after it. The longest here,
// "Core kinds:", has 11 characters, so width must be at least 12 to leave a gap.
std::string Padded(const std::string& label, size_t width) {
  std::string text = label;
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string BytesText(int64_t bytes) {
  const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return Counted(static_cast<uint64_t>(bytes), "byte", "bytes");
  double value = static_cast<double>(bytes);
  // Starts below the table because the first division already makes KiB, index 0. Sizes under
  // 1,024 have returned above, so at least one division takes place. The limit of 3 stops at TiB,
  // however large the size.
  int unit = -1;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  // 1,536 bytes come to 1.5 and print as "1.5 KiB", 49,152 as "48 KiB". A value just off a whole
  // one keeps its decimal: 1,025 bytes are "1.0 KiB".
  if (value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  }
  return text;
}

std::string MachineText(const MachineFacts& m) {
  std::vector<std::string> parts;
  std::string identity = m.vendor.value_or("unknown maker");
  // Family, model and stepping are given together or not at all, as are cores and sockets below.
  if (m.family && m.model && m.stepping) {
    identity += " family " + std::to_string(*m.family) + " model " + std::to_string(*m.model) + " stepping " +
                std::to_string(*m.stepping);
  }
  parts.push_back(identity);
  if (m.microcode) parts.push_back("microcode " + *m.microcode);
  if (m.processorsOnline) {
    parts.push_back(Counted(static_cast<uint64_t>(*m.processorsOnline), "processor", "processors") + " online");
  }
  if (m.smt) parts.push_back(*m.smt ? "SMT on" : "SMT off");
  if (m.cores && m.sockets) {
    parts.push_back(Counted(static_cast<uint64_t>(*m.cores), "core", "cores") + " in " +
                    Counted(static_cast<uint64_t>(*m.sockets), "socket", "sockets"));
  }
  if (m.numaNodes) parts.push_back(Counted(static_cast<uint64_t>(*m.numaNodes), "NUMA node", "NUMA nodes"));
  if (m.l1dBytes) parts.push_back("L1d " + BytesText(*m.l1dBytes));
  if (m.l2Bytes) parts.push_back("L2 " + BytesText(*m.l2Bytes));
  if (m.l3Bytes) parts.push_back("L3 " + BytesText(*m.l3Bytes));
  if (m.memoryBytes) parts.push_back(BytesText(*m.memoryBytes) + " memory");
  return Joined(parts, ", ");
}

std::string SystemText(const MachineFacts& m) {
  std::vector<std::string> parts;
  parts.push_back(m.osRelease ? m.system + " " + *m.osRelease : m.system + ", release unknown");
  if (m.virtualMachine) parts.push_back(*m.virtualMachine ? "virtual machine" : "no hypervisor");
  return Joined(parts, ", ") + "; orvmark " + m.build.version + " built by " + m.build.compiler + " " +
         m.build.compilerVersion;
}

std::string MeasuredClockText(const MachineFacts& m) {
  std::string text = m.measuredMhzBefore ? Mhz(*m.measuredMhzBefore) + " measured" : std::string("not measured");
  std::vector<std::string> driver;
  if (m.baseMhz) driver.push_back("base " + Mhz(*m.baseMhz));
  if (m.maxMhz) driver.push_back("max " + Mhz(*m.maxMhz));
  if (m.governor) driver.push_back("governor " + *m.governor);
  if (m.boost) driver.push_back(*m.boost ? "boost on" : "boost off");
  return text + "; " + (driver.empty() ? std::string("no frequency driver") : Joined(driver, ", "));
}

std::string CoreKindsText(const MachineFacts& m) {
  // MachineLines drops the whole line on this empty text.
  if (m.coreKinds.empty()) return "";
  std::vector<std::string> kinds;
  for (const CoreKind& kind : m.coreKinds) {
    std::vector<std::string> facts{"processors " + RangeList(kind.processors)};
    if (kind.capacity) facts.push_back("capacity " + std::to_string(*kind.capacity));
    if (kind.maxMhz) facts.push_back("max " + Mhz(*kind.maxMhz));
    kinds.push_back(kind.name + " (" + Joined(facts, ", ") + ")");
  }
  return Counted(m.coreKinds.size(), "kind", "kinds") + ": " + Joined(kinds, ", ");
}

namespace {

// The names orvmark gives kinds are adjectives of a core; a part's name (or
// the processor's, on a machine of one kind) is that of a core.
bool NamesAnAdjective(const std::string& kind) {
  return kind == "performance" || kind == "efficient" || kind.starts_with("middle");
}

}  // namespace

std::string KindCoresText(const std::string& kind) { return kind + " cores"; }

std::string OneCoreOfKindText(const std::string& kind) {
  const std::string text = NamesAnAdjective(kind) ? kind + " core" : kind;
  // Goes by the first letter, not the sound. The test for an empty text comes first because
  // front() needs a character.
  const bool vowel = !text.empty() && std::string_view("AEIOUaeiou").find(text.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + text;
}

std::string MachineLines(const MachineFacts& machine, size_t width) {
  std::string lines = Padded("Machine:", width) + MachineText(machine) + '\n';
  const std::string kinds = CoreKindsText(machine);
  if (!kinds.empty()) lines += Padded("Core kinds:", width) + kinds + '\n';
  return lines + Padded("System:", width) + SystemText(machine) + '\n' + Padded("Clock:", width) +
         MeasuredClockText(machine) + '\n';
}

}  // namespace orv::cli
