/*
 * Formats numbers, times, names and lists as text for the reports, and makes foreign text fit to
 * show. Each function depends on its arguments alone and returns a new string, so they can be
 * called in any order. Printable is the longest path: it walks the bytes, has CodePointAt decode
 * and check each UTF-8 sequence, asks Hidden about the code point, and then copies or escapes it.
 */
#include "cli/report/text_format.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace orv::cli {

std::string Grouped(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: in 1234567 before
    // the 2, with six left, and before the 5, with three left, giving 1,234,567. The test on i
    // keeps one from leading a number such as 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string Decimal(double value, int digits) {
  // The largest double has 309 digits before the point, so with a sign and the point there is room
  // left for 89 decimals. to_chars writes no terminating null, hence the string built up to end.
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits).ptr;
  return std::string(text, end);
}

std::string Significant(double value, int digits) {
  char text[64];
  // The general format switches to an exponent for very small values and drops trailing zeros:
  // 0.00001234 with 4 digits gives 1.234e-05, which keeps tiny p-values from showing as 0.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

std::string Counted(uint64_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

namespace {

// The code point of the UTF-8 sequence at text[at] and its length in bytes;
// a length of 0 where the bytes are no well-formed sequence.
std::pair<uint32_t, size_t> CodePointAt(const std::string& text, size_t at) {
  // char may be signed, and a byte such as 0xE2 would then be negative and fail every range test
  // below.
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t point = 0;
  uint32_t least = 0;  // below it, the sequence is overlong
  // The lead byte gives the length and the top bits. 0x80 to 0xBF only continue a sequence, and
  // 0xC0 and 0xC1 could only start overlong ones, so these fall through to the refusal.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07u, least = 0x10000;
  } else {
    return {0, 0};
  }
  // Must come before the loop, which reads up to the last byte of the sequence without a check of
  // its own.
  if (at + length > text.size()) return {0, 0};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82 and ends as
    // 0x20AC.
    point = point << 6 | (byte(at + i) & 0x3Fu);
  }
  // Refuses what has the right shape but is no valid character: E0 80 80 is an overlong 0, ED A0
  // 80 a surrogate, and F4 90 80 80 lies above the last code point.
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {0, 0};
  return {point, length};
}

// C1 controls and the bidirectional controls.
bool Hidden(uint32_t point) {
  return (point >= 0x80 && point <= 0x9F) || (point >= 0x202A && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069) || point == 0x200E || point == 0x200F || point == 0x061C;
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string shown;
  char escape[12];
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) {
        std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        shown += escape;
      } else {
        shown += text[i];
      }
      ++i;
      continue;
    }
    const auto [point, length] = CodePointAt(text, i);
    // Only the one bad byte is escaped and stepped over, so that the next byte gets a fresh start:
    // FF 41 shows as "\xffA".
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
      ++i;
    } else if (Hidden(point)) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
      shown += escape;
      i += length;
    } else {
      shown.append(text, i, length);
      i += length;
    }
  }
  return shown;
}

std::string WorkersText(const WorkerTimes& times) {
  char text[128];
  std::snprintf(text, sizeof text, "busy %.1f %% of the timed span; waiting for the last pieces %.1f %%, starting %.1f %%",
                times.BusyShare() * 100, times.WaitingShare() * 100, times.StartingShare() * 100);
  return text;
}

std::string ClockText(std::chrono::seconds duration) {
  // A negative duration counts as 0, which the progress line relies on once its time is up. 65
  // seconds give 1:05 and 3725 give 1:02:05; the hours appear only when there are some.
  const int64_t all = duration.count() < 0 ? 0 : duration.count();
  const int64_t hours = all / 3600;
  const int minutes = static_cast<int>(all / 60 % 60);
  const int seconds = static_cast<int>(all % 60);
  char text[40];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(hours), minutes, seconds);
  } else {
    std::snprintf(text, sizeof text, "%d:%02d", minutes, seconds);
  }
  return text;
}

std::string KernelText(KernelId kernel) {
  const KernelFacts& facts = FactsOf(kernel);
  return std::string(facts.name) + " (" + std::string(facts.unit) + ")";
}

std::string KernelText(KernelId kernel, const std::string& instructionSet) {
  // Without an instruction set to name, the kernel's own unit stands in the brackets.
  if (instructionSet.empty()) return KernelText(kernel);
  return std::string(FactsOf(kernel).name) + " (" + instructionSet + ")";
}

std::string Joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string text;
  for (const std::string& part : parts) {
    // Asks whether anything has been written, not which part this is, so empty parts at the front
    // bring no separator: "" and "a" give just "a".
    if (!text.empty()) text += between;
    text += part;
  }
  return text;
}

std::string ProcessorList(const std::vector<int>& processors) {
  std::string text;
  for (size_t i = 0; i < processors.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(processors[i]);
  }
  return text;
}

// Joins neighbours that rise by exactly 1, so 0, 1, 2, 5, 7, 8 becomes "0-2,5,7-8". The numbers
// are taken in the order given, so the caller must sort them for the shortest list; a repeated
// number starts a new entry.
std::string RangeList(const std::vector<int>& numbers) {
  std::string text;
  for (size_t first = 0; first < numbers.size();) {
    size_t last = first;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    if (!text.empty()) text += ',';
    text += std::to_string(numbers[first]);
    if (last > first) text += '-' + std::to_string(numbers[last]);
    first = last + 1;
  }
  return text;
}

}  // namespace orv::cli
