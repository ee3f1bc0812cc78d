#include "cli/host/arm_processor_name.h"

#include <cstdio>
#include <cstdlib>

namespace orv::cli {
namespace {

struct Implementer {
  uint32_t code;
  std::string_view name;
};

constexpr Implementer Implementers[] = {
    {0x41, "Arm"},      {0x42, "Broadcom"}, {0x43, "Cavium"}, {0x46, "Fujitsu"},
    {0x48, "HiSilicon"}, {0x4e, "NVIDIA"},  {0x51, "Qualcomm"}, {0x61, "Apple"},
    {0xc0, "Ampere"},
};

struct Part {
  uint32_t implementer;
  uint32_t part;
  std::string_view name;
};

// The cores of today's cloud servers, workstations, single-board computers
// and phones (whose big, middle and LITTLE clusters are told apart by their
// parts). Apple's cores under Linux are told apart by chip and by kind
// (Icestorm and Blizzard the efficiency cores, Firestorm and Avalanche the
// performance ones). Ampere Altra is built of Neoverse N1 cores and reports
// them (implementer Arm); AmpereOne has Ampere's own.
constexpr Part Parts[] = {
    {0x41, 0xd03, "Cortex-A53"},     {0x41, 0xd05, "Cortex-A55"},     {0x41, 0xd07, "Cortex-A57"},
    {0x41, 0xd08, "Cortex-A72"},     {0x41, 0xd0b, "Cortex-A76"},     {0x41, 0xd0c, "Neoverse N1"},
    {0x41, 0xd40, "Neoverse V1"},    {0x41, 0xd44, "Cortex-X1"},      {0x41, 0xd49, "Neoverse N2"},
    {0x41, 0xd4f, "Neoverse V2"},    {0x41, 0xd41, "Cortex-A78"},     {0x41, 0xd46, "Cortex-A510"},
    {0x41, 0xd47, "Cortex-A710"},    {0x41, 0xd48, "Cortex-X2"},      {0x41, 0xd4d, "Cortex-A715"},
    {0x41, 0xd4e, "Cortex-X3"},      {0x41, 0xd80, "Cortex-A520"},    {0x41, 0xd81, "Cortex-A720"},
    {0x41, 0xd82, "Cortex-X4"},
    {0x61, 0x022, "M1 Icestorm"},    {0x61, 0x023, "M1 Firestorm"},   {0x61, 0x024, "M1 Pro Icestorm"},
    {0x61, 0x025, "M1 Pro Firestorm"}, {0x61, 0x028, "M1 Max Icestorm"}, {0x61, 0x029, "M1 Max Firestorm"},
    {0x61, 0x032, "M2 Blizzard"},    {0x61, 0x033, "M2 Avalanche"},
    {0xc0, 0xac3, "AmpereOne"},
};

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, value);
  return text;
}

// The number after the colon of a "name : value" line, in C's notation (0x.. or decimal).
std::optional<uint32_t> NumberAfterColon(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string value(line.substr(colon + 1));
  const char* begin = value.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '\0') return std::nullopt;
  char* end = nullptr;
  const unsigned long number = std::strtoul(begin, &end, 0);
  while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
  if (*end != '\0' || *begin == '-') return std::nullopt;
  return static_cast<uint32_t>(number);
}

// The field name before the colon, blanks at either end removed.
std::string_view NameBeforeColon(std::string_view line) {
  const size_t colon = line.find(':');
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  return name;
}

}  // namespace

std::optional<ArmMidr> MidrFromRegister(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  if (text.size() < 3 || text.substr(0, 2) != "0x") return std::nullopt;
  uint64_t value = 0;
  for (const char c : text.substr(2)) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0 || value > (UINT64_MAX >> 4)) return std::nullopt;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return ArmMidr{static_cast<uint32_t>(value >> 24 & 0xff), static_cast<uint32_t>(value >> 4 & 0xfff)};
}

std::vector<ArmMidr> MidrsFromCpuinfo(std::string_view text) {
  std::vector<ArmMidr> found;
  // One processor's fields, from its "processor" line (or the text's start) to the next.
  std::optional<uint32_t> implementer, part;
  const auto close = [&] {
    if (implementer && part) found.push_back(ArmMidr{*implementer, *part});
    implementer = part = std::nullopt;
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string_view name = NameBeforeColon(line);
    if (name == "processor") {
      close();
    } else if (name == "CPU implementer") {
      implementer = NumberAfterColon(line);
    } else if (name == "CPU part") {
      part = NumberAfterColon(line);
    }
  }
  close();
  return found;
}

std::string ArmProcessorName(const ArmMidr& midr) {
  std::string_view maker;
  for (const Implementer& i : Implementers) {
    if (i.code == midr.implementer) maker = i.name;
  }
  for (const Part& p : Parts) {
    if (p.implementer == midr.implementer && p.part == midr.part) return std::string(maker) + " " + std::string(p.name);
  }
  if (!maker.empty()) return std::string(maker) + " part " + Hex(midr.part, 3);
  return "implementer " + Hex(midr.implementer, 2) + " part " + Hex(midr.part, 3);
}

std::string ArmProcessorsName(const std::vector<ArmMidr>& midrs) {
  std::vector<std::string> names;
  for (const ArmMidr& midr : midrs) {
    const std::string name = ArmProcessorName(midr);
    bool seen = false;
    for (const std::string& n : names) seen = seen || n == name;
    if (!seen) names.push_back(name);
  }
  if (names.empty()) return "unknown processor";
  std::string text = names[0];
  for (size_t i = 1; i < names.size(); ++i) text += " + " + names[i];
  return text;
}

}  // namespace orv::cli
