// Messages as a Windows message box: no owner window, one OK button, no icon,
// ANSI text. The answer is not examined.
#include "platform/message_box.h"

#include <windows.h>

namespace orv {

void ShowMessageBox(const char* caption, const char* text) {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

}  // namespace orv
