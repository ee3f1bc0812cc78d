// Ending the process on Windows: ExitProcess with the code.
#include "platform/process.h"

#include <windows.h>

namespace orv {

void ExitProcessWith(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace orv
