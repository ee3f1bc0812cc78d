// Messages on POSIX: an SDL message box (one OK button, no owner) where an X
// display can be reached, which blocks until the person dismisses it. Where
// none can be reached, the caption and the text are printed on standard
// output, one line each, and the call returns at once: on a machine without
// a screen that is all the person running the program can read.
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace orv {

void ShowMessageBox(const char* caption, const char* text) {
  if (SDL_ShowSimpleMessageBox(0, caption, text, nullptr) == 0) return;
  std::printf("%s\n%s\n", caption, text);
  std::fflush(stdout);
}

}  // namespace orv
