// Everything the person running the benchmark reads: the speed at the end of
// a run and, in orvmark-sse2, the refusal on a processor without SSE2.
#pragma once

#include <cstdint>

namespace orv {

inline constexpr int ReportLabelLength = 38;
inline constexpr int FigureAreaLength = 16;
inline constexpr int ReportTextLength = ReportLabelLength + FigureAreaLength;  // 54
inline constexpr int DigitScratchLength = 10;  // every 32-bit value has at most 10 digits

// The label "Speed [Million Iterations / Second] : " followed by a figure
// area of 16 bytes, all zero until FormatScore writes the figure.
extern char ReportText[ReportTextLength];

// One decimal digit value per byte, units first.
extern uint8_t DigitScratch[DigitScratchLength];

// The captions of both message boxes, one per program.
inline constexpr char Sse2ReportCaption[] = "Orvelle Mandelbrot Benchmark V 0.53G-32b-MT-SSE2";
inline constexpr char FpuReportCaption[] = "Orvelle Mandelbrot Benchmark V 0.53G-32b-MT-FPU";

inline constexpr char RefusalText[] = "Sorry, your CPU does not support SSE2...";

// Writes score / 1000 with three decimals and two blanks into the figure
// area, reading the score as unsigned (0 alone is written as "0  ").
void FormatScore(int32_t score);

// Shows ReportText under the caption and returns once it is acknowledged.
void ShowResult(const char* caption);

// Shows the refusal text under the caption and returns once it is acknowledged.
void ShowRefusal(const char* caption);

}  // namespace orv
