// Durations as people type them on the command line: whole numbers of hours,
// minutes and seconds, each followed by its unit, largest first ("30s",
// "10m", "2h", "1h30m", "2m30s").
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orv::cli {

// The longest run a duration may ask for: a thousand hours (about six weeks).
inline constexpr std::chrono::seconds LongestDuration = std::chrono::hours(1000);

// The duration written in text, or nothing with the reason in error: empty,
// a number without its unit, an unknown or repeated unit, units out of order,
// a sign or fraction, zero in total, or longer than LongestDuration.
std::optional<std::chrono::seconds> ParseDuration(std::string_view text, std::string& error);

}  // namespace orv::cli
