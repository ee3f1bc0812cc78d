#include "cli/report/text_format.h"

#include <charconv>
#include <cstdio>

namespace orv::cli {

std::string Grouped(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string Decimal(double value, int digits) {
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits).ptr;
  return std::string(text, end);
}

std::string Significant(double value, int digits) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

std::string Counted(uint64_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ClockText(std::chrono::seconds duration) {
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
  if (instructionSet.empty()) return KernelText(kernel);
  return std::string(FactsOf(kernel).name) + " (" + instructionSet + ")";
}

std::string ProcessorList(const std::vector<int>& processors) {
  std::string text;
  for (size_t i = 0; i < processors.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(processors[i]);
  }
  return text;
}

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
