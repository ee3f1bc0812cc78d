#include "core/score_report.h"

#include <cstring>

#include "platform/message_box.h"

namespace orv {

char ReportText[ReportTextLength] = "Speed [Million Iterations / Second] : ";
uint8_t DigitScratch[DigitScratchLength] = {};

void FormatScore(int32_t score) {
  char* const figure = ReportText + ReportLabelLength;
  // A process formats once, from the zeroed area and scratch; starting from
  // that state on every call gives the same text however often it is called.
  std::memset(figure, 0, FigureAreaLength);
  std::memset(DigitScratch, 0, sizeof DigitScratch);

  uint32_t s = static_cast<uint32_t>(score);
  if (s == 0) {
    std::memcpy(figure, "0  ", 3);
    return;
  }

  // The digits, units first; positions up to 3 not written stay 0.
  int n = 0;
  while (s != 0) {
    DigitScratch[n++] = static_cast<uint8_t>(s % 10);
    s /= 10;
  }

  // The length of the integer part: at least the one digit 0.
  const int k = n >= 4 ? n - 3 : 1;

  figure[k] = '.';
  figure[k + 1] = static_cast<char>('0' + DigitScratch[2]);
  figure[k + 2] = static_cast<char>('0' + DigitScratch[1]);
  figure[k + 3] = static_cast<char>('0' + DigitScratch[0]);
  figure[k + 4] = ' ';
  figure[k + 5] = ' ';

  if (n >= 4) {
    for (int byte = 0; byte < k; ++byte) figure[byte] = static_cast<char>('0' + DigitScratch[n - 1 - byte]);
  } else {
    figure[0] = '0';
  }
  // figure[k + 6] is still zero and ends the text.
}

void ShowResult(const char* caption) { ShowMessageBox(caption, ReportText); }

void ShowRefusal(const char* caption) { ShowMessageBox(caption, RefusalText); }

}  // namespace orv
