// The one way the benchmark speaks to the person running it.
#pragma once

namespace orv {

// Shows the text under the caption and returns once the person has
// acknowledged it.
void ShowMessageBox(const char* caption, const char* text);

}  // namespace orv
