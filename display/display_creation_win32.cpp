/*
 * Passes each DirectDraw result back unexamined; the display object must be created first, since
 * the surface is made through it.
 */
#include "display/display_creation_win32.h"

namespace orv {

HRESULT CreateDisplayObject(IDirectDraw** displayObject) {
  return DirectDrawCreate(nullptr, displayObject, nullptr);
}

HRESULT CreatePrimarySurface(IDirectDraw* displayObject, DDSURFACEDESC* description,
                             IDirectDrawSurface** surface) {
  return displayObject->CreateSurface(description, surface, nullptr);
}

}  // namespace orv
