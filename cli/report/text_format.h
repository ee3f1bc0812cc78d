// Numbers, durations, kernels and lists of processors as the reports write them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/engine/result.h"
#include "kernels/kernel_choice.h"

namespace orv::cli {

// 9989239400 as "9,989,239,400".
std::string Grouped(uint64_t value);

// A number with `digits` decimals, "1234.568", and a number to `digits`
// significant digits, "0.0312" or "1.08e-05": with a '.' whatever the
// locale, as files for scripts and spreadsheets need.
std::string Decimal(double value, int digits);
std::string Significant(double value, int digits);

// The count and its noun, one or many: "1 pass", "0 passes", "3 passes".
std::string Counted(uint64_t count, const std::string& one, const std::string& many);

// Text read from a file as a terminal, a Markdown table or a CSV cell may
// show it: each control character (C0, DEL, C1) and each Unicode
// bidirectional control (the embeddings and overrides U+202A..U+202E, the
// isolates U+2066..U+2069, the marks U+200E, U+200F, U+061C) written as an
// escape, "\x1b" or "\u202e", and so is each byte that is no part of UTF-8:
// no text read can ring, colour, move the cursor, forge a line or turn the
// text after it around.
std::string Printable(const std::string& text);

// The workers' shares of a timed span, "busy 97.6 % of the timed span;
// waiting for the last pieces 2.1 %, starting 0.3 %".
std::string WorkersText(const WorkerTimes& times);

// A duration as a clock reads: "0:07", "12:34", "1:02:03".
std::string ClockText(std::chrono::seconds duration);

// A kernel's name and its unit: "six-lane (SSE2)".
std::string KernelText(KernelId kernel);

// A kernel's name and the instruction set it ran with, as the machine record
// has it ("sve (SVE, 256-bit)"); its unit where that is empty.
std::string KernelText(KernelId kernel, const std::string& instructionSet);

// The parts with between each two ("a, b, c"), an empty part before any
// other taking no separator.
std::string Joined(const std::vector<std::string>& parts, const std::string& between);

// Processors, or thread counts, as a list: "0,1,2,5".
std::string ProcessorList(const std::vector<int>& processors);

// Numbers (processors, ranks) in the list form of Linux and taskset -c, each
// run of consecutive ascending numbers as its ends: "0-2,5,8-9".
std::string RangeList(const std::vector<int>& numbers);

}  // namespace orv::cli
