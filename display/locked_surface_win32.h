// The choice LockFrame makes on Windows between the locked primary surface
// and a frame in memory, apart so that a test can put cases to it.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include "core/frame_target.h"

namespace orv {

// The locked surface as the workers' frame when the lock succeeded and the
// surface holds 800 x 600 pixels of 32 bits; otherwise a static 800 x 600
// frame in memory, which the workers fill and nobody shows. Without a mode
// switch (refused, or a screen that has no such mode) the surface keeps the
// screen's own size and format, and the workers would write past it.
FrameTargetView FrameOfLockedSurface(HRESULT lockResult, const DDSURFACEDESC& locked);

}  // namespace orv
