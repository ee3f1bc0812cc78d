// The exit codes of orvmark, every command alike.
#pragma once

namespace orv::cli {

inline constexpr int ExitValid = 0;    // every count right (and help, version, info)
inline constexpr int ExitInvalid = 1;  // a count was wrong; the report and JSON are written
inline constexpr int ExitRefused = 2;  // bad input or a file that cannot be written; nothing is written
// Standard output could not take the report (a full device, its reader gone):
// one line on standard error, no file written.
inline constexpr int ExitReportLost = 1;

// A long run stopped by a signal: 128 + its number, as a shell reports a
// process ended by it (130 for SIGINT, 143 for SIGTERM).
constexpr int ExitCodeForSignal(int signal) { return 128 + signal; }

}  // namespace orv::cli
