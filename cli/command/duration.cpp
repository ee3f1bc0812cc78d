/*
 * Turns a typed duration into seconds in one pass from left to right. Each turn of the loop reads
 * a run of digits and one unit letter, then adds their product to the total. A refusal fills error
 * and returns nothing.
 */
#include "cli/command/duration.h"

#include <cstdint>

namespace orv::cli {

std::optional<std::chrono::seconds> ParseDuration(std::string_view text, std::string& error) {
  std::string quoted = "'";
  quoted.append(text).push_back('\'');
  if (text.empty()) {
    error = "a duration must not be empty (write it as 30s, 10m, 2h or 1h30m)";
    return std::nullopt;
  }
  // Units in the only order they may appear, with their length in seconds.
  struct Unit {
    char letter;
    int64_t seconds;
  };
  constexpr Unit Units[] = {{'h', 3600}, {'m', 60}, {'s', 1}};
  constexpr int64_t Longest = LongestDuration.count();

  int64_t total = 0;
  int nextUnit = 0;  // the first unit still allowed
  size_t at = 0;
  while (at < text.size()) {
    const size_t digitsStart = at;
    int64_t number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Anything beyond the longest duration is refused, so stop counting there.
      if (number <= Longest) number = number * 10 + (text[at] - '0');
      ++at;
    }
    if (at == digitsStart) {
      error = "duration " + quoted + " is not a whole number with a unit (30s, 10m, 2h, 1h30m)";
      return std::nullopt;
    }
    // The digits ran to the end of the text: "0" is told it is zero, while "90" and "1h30" are
    // told that a unit is missing.
    if (at == text.size()) {
      error = number == 0 && total == 0 ? "duration " + quoted + " must be longer than zero"
                                        : "duration " + quoted + " needs a unit after its number: s, m or h";
      return std::nullopt;
    }
    const char letter = text[at++];
    int unit = -1;
    for (int u = 0; u < 3; ++u) {
      if (Units[u].letter == letter) unit = u;
    }
    if (unit < 0) {
      error = "duration " + quoted + " has an unknown unit '" + std::string(1, letter) + "' (use s, m or h)";
      return std::nullopt;
    }
    if (unit < nextUnit) {
      error = "duration " + quoted + " must give hours, minutes and seconds once each, in that order";
      return std::nullopt;
    }
    // Only smaller units may follow: after 'm' (1) this is 2, so both "1m2m" and "1m2h" are
    // refused.
    nextUnit = unit + 1;
    // Dividing first keeps an oversized product out of the total: 1001h has 1001 > 3600000 / 3600
    // = 1000. A sum such as 1000h1s passes here and is caught by the check below.
    if (number > Longest / Units[unit].seconds) {
      total = Longest + 1;
    } else {
      total += number * Units[unit].seconds;
    }
    if (total > Longest) {
      error = "duration " + quoted + " is longer than the longest run, 1000h";
      return std::nullopt;
    }
  }
  if (total == 0) {
    error = "duration " + quoted + " must be longer than zero";
    return std::nullopt;
  }
  return std::chrono::seconds(total);
}

}  // namespace orv::cli
