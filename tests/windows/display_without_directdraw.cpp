// A machine whose DirectDraw gives no display object, linked into a test
// build of orvmark-sse2 in place of the display's own creation: the run must
// still complete on the frame in memory and show its result.
#include "display/display_creation_win32.h"

namespace orv {

HRESULT CreateDisplayObject(IDirectDraw** displayObject) {
  *displayObject = nullptr;
  return DDERR_NODIRECTDRAWHW;
}

// Never reached without a display object; as the display's own otherwise.
HRESULT CreatePrimarySurface(IDirectDraw* displayObject, DDSURFACEDESC* description,
                             IDirectDrawSurface** surface) {
  return displayObject->CreateSurface(description, surface, nullptr);
}

}  // namespace orv
