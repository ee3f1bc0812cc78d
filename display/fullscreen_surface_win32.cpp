// The window and the full-screen surface on Windows, with DirectDraw.
//
// A borderless popup window owns an exclusive full-screen mode of 800 x 600
// pixels at 32 bits; the primary surface (the visible screen) is locked once
// for the whole timed run, and FrameTarget addresses its memory. Nothing is
// drawn through the window system, nothing is flipped or copied, and there is
// no message loop: the window procedure runs only when a call on the main
// thread hands it a message. Only the version-1 DirectDraw interfaces are
// used, exactly as DirectDrawCreate returns them. The two releases are
// skipped when their pointers are null.
//
// Where the mode switch fails (Wine on an X screen of another size, a driver
// without the mode), the surface keeps the screen's own size and format. If
// DirectDraw gives no display object or no primary surface, the lock fails
// or the locked surface cannot hold 800 x 600 pixels of 32 bits, FrameTarget
// addresses a frame in memory instead: the run completes and is timed as
// ever, and the screen shows nothing of it. The lock's result is the one
// result examined, besides the two pointers: a call on an object that was not
// obtained is left out, every other call and the order stay the same.
#include "display/fullscreen_surface.h"
#include "display/display_creation_win32.h"
#include "display/locked_surface_win32.h"

#include <windows.h>
#include <ddraw.h>

#include "core/frame_target.h"
#include "core/scenes.h"

namespace orv {
namespace {

constexpr UINT ClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;  // 0x2B
constexpr DWORD WindowStyle = WS_POPUP | WS_VISIBLE;
constexpr int WindowLeft = 100, WindowTop = 30, WindowWidth = 600, WindowHeight = 600;
constexpr DWORD CooperativeLevel = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;  // 0x11
constexpr DWORD ModeWidth = 800, ModeHeight = 600, ModeBitsPerPixel = 32;
constexpr DWORD SurfaceDescriptionBytes = 108;

static_assert(ClassStyle == 0x2B);
static_assert(CooperativeLevel == 0x11);
static_assert(sizeof(DDSURFACEDESC) == SurfaceDescriptionBytes);
static_assert(ModeWidth == FrameWidth && ModeHeight == FrameHeight);

struct DisplayState {
  WNDCLASSA windowClass;
  HWND window;
  PAINTSTRUCT paint;
  IDirectDraw* displayObject;
  IDirectDrawSurface* primarySurface;
  DDSURFACEDESC surfaceDescription;
};

DisplayState Display;

// The workers' frame where the screen's surface cannot hold it.
alignas(64) uint32_t MemoryFrame[FrameHeight][FrameWidth];

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      return DestroyWindow(window);
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      BeginPaint(window, &Display.paint);
      return EndPaint(window, &Display.paint);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

FrameTargetView FrameOfLockedSurface(HRESULT lockResult, const DDSURFACEDESC& locked) {
  const bool holdsFrame = SUCCEEDED(lockResult) && locked.lpSurface != nullptr &&
                          locked.dwWidth >= ModeWidth && locked.dwHeight >= ModeHeight &&
                          locked.ddpfPixelFormat.dwRGBBitCount == ModeBitsPerPixel &&
                          locked.lPitch >= static_cast<LONG>(ModeWidth * 4);
  if (holdsFrame) {
    return FrameTargetView{static_cast<uint8_t*>(locked.lpSurface), static_cast<int32_t>(locked.lPitch)};
  }
  return FrameTargetView{reinterpret_cast<uint8_t*>(MemoryFrame), FrameWidth * 4};
}

void OpenDisplay() {
  HINSTANCE module = GetModuleHandleA(nullptr);
  Display.windowClass.style = ClassStyle;
  Display.windowClass.lpfnWndProc = WindowProc;
  Display.windowClass.cbClsExtra = 0;
  Display.windowClass.cbWndExtra = 0;
  Display.windowClass.hInstance = module;
  Display.windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  Display.windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  Display.windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  Display.windowClass.lpszMenuName = nullptr;
  Display.windowClass.lpszClassName = "ZELKWIN32";
  RegisterClassA(&Display.windowClass);
  Display.window = CreateWindowExA(0, "ZELKWIN32", "ORV Benchmark", WindowStyle, WindowLeft,
                                   WindowTop, WindowWidth, WindowHeight, nullptr, nullptr, module,
                                   nullptr);

  Display.displayObject = nullptr;
  Display.primarySurface = nullptr;
  CreateDisplayObject(&Display.displayObject);
  // No display object (no DirectDraw driver): no mode and no surface, and
  // LockFrame gives the frame in memory.
  if (Display.displayObject == nullptr) return;
  Display.displayObject->SetCooperativeLevel(Display.window, CooperativeLevel);
  Display.displayObject->SetDisplayMode(ModeWidth, ModeHeight, ModeBitsPerPixel);
  Display.surfaceDescription.dwSize = SurfaceDescriptionBytes;
  Display.surfaceDescription.dwFlags = DDSD_CAPS;
  Display.surfaceDescription.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  CreatePrimarySurface(Display.displayObject, &Display.surfaceDescription, &Display.primarySurface);
  Display.surfaceDescription.dwSize = SurfaceDescriptionBytes;
}

FrameTargetView LockFrame() {
  EnableWindow(Display.window, FALSE);
  // No surface to lock: taken as a failed lock.
  const HRESULT locked =
      Display.primarySurface == nullptr
          ? DDERR_SURFACELOST
          : Display.primarySurface->Lock(nullptr, &Display.surfaceDescription, DDLOCK_WAIT, nullptr);
  return FrameOfLockedSurface(locked, Display.surfaceDescription);
}

void UnlockFrame() {
  EnableWindow(Display.window, TRUE);
  if (Display.primarySurface != nullptr) Display.primarySurface->Unlock(nullptr);
}

void CloseDisplay() {
  if (Display.primarySurface != nullptr) Display.primarySurface->Release();
  if (Display.displayObject != nullptr) Display.displayObject->Release();
  CloseWindow(Display.window);
}

}  // namespace orv
