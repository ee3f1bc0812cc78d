// The two DirectDraw calls that create what the display holds: the display
// object and the primary surface. They have a file of their own,
// display_creation_win32.cpp, so that a test can link creations that fail in
// their place.
#pragma once

#include <windows.h>
#include <ddraw.h>

namespace orv {

// DirectDrawCreate for the primary display driver, no outer object.
HRESULT CreateDisplayObject(IDirectDraw** displayObject);

// IDirectDraw::CreateSurface with the description, no outer object.
HRESULT CreatePrimarySurface(IDirectDraw* displayObject, DDSURFACEDESC* description,
                             IDirectDrawSurface** surface);

}  // namespace orv
