// The chart's PNG where orvmark is built without cairo: none. The command
// refuses a .png chart before its run (ChartFormatUnavailable); the SVG is
// written as in every build.
#include "cli/report/chart_drawing.h"

namespace orv::cli {

const bool ChartPngPainted = false;

std::optional<std::string> PngChart(const ChartDrawing&) { return std::nullopt; }

}  // namespace orv::cli
