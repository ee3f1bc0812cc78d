// The DirectDraw display under a real window system (Wine in an 800x600x24
// Xvfb): the window as the class record and the creation lay it down, the
// locked primary surface as a frame the workers can write, the window's
// input taken away for exactly the locked span, the window minimised and not
// destroyed at the close, and the answers of the window procedure. On a
// 640x480 screen, which Wine cannot switch to the mode, the workers get a
// frame in memory (Win32DisplayOnASmallScreen, run in a screen of that size).
// This file defines the display's creation of the DirectDraw object and the
// primary surface itself, passing them through to DirectDraw unless a test
// makes one fail, as a driver without DirectDraw or without video memory
// does (Win32DisplayWithoutDirectDraw).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "core/row_worker.h"
#include "core/scenes.h"
#include "display/display_creation_win32.h"
#include "display/fullscreen_surface.h"
#include "display/locked_surface_win32.h"

namespace orv {
namespace {

enum class FailingCreation { None, DisplayObject, PrimarySurface };
FailingCreation Failing = FailingCreation::None;

}  // namespace

HRESULT CreateDisplayObject(IDirectDraw** displayObject) {
  if (Failing == FailingCreation::DisplayObject) {
    *displayObject = nullptr;
    return DDERR_NODIRECTDRAWHW;
  }
  return DirectDrawCreate(nullptr, displayObject, nullptr);
}

HRESULT CreatePrimarySurface(IDirectDraw* displayObject, DDSURFACEDESC* description,
                             IDirectDrawSurface** surface) {
  if (Failing == FailingCreation::PrimarySurface) {
    *surface = nullptr;
    return DDERR_OUTOFVIDEOMEMORY;
  }
  return displayObject->CreateSurface(description, surface, nullptr);
}

namespace {

// Every byte of the 600 rows of 800 pixels is writable and reads back, as
// the workers need.
bool HoldsAWholeFrame(const FrameTargetView& frame) {
  for (int r = 0; r < FrameHeight; ++r) {
    uint32_t* row = reinterpret_cast<uint32_t*>(frame.base + r * frame.pitch);
    for (int x = 0; x < FrameWidth; ++x) row[x] = static_cast<uint32_t>(r * FrameWidth + x);
  }
  bool same = true;
  for (int r = 0; r < FrameHeight && same; ++r) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(frame.base + r * frame.pitch);
    for (int x = 0; x < FrameWidth; ++x) same = same && row[x] == static_cast<uint32_t>(r * FrameWidth + x);
  }
  return same;
}

TEST(Win32Display, OpensLocksUnlocksAndClosesTheFullScreenSurface) {
  OpenDisplay();
  HWND window = FindWindowA("ZELKWIN32", "ORV Benchmark");
  ASSERT_NE(window, nullptr) << "no window of class ZELKWIN32 titled ORV Benchmark";

  WNDCLASSA record = {};
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "ZELKWIN32", &record));
  EXPECT_EQ(record.style, 0x2Bu);
  EXPECT_EQ(record.cbClsExtra, 0);
  EXPECT_EQ(record.cbWndExtra, 0);
  EXPECT_EQ(record.hbrBackground, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(record.hCursor, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(record.hIcon, LoadIconA(nullptr, IDI_APPLICATION));
  EXPECT_EQ(record.lpszMenuName, nullptr);

  const LONG style = GetWindowLongA(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_BORDER | WS_THICKFRAME), WS_POPUP);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & ~WS_EX_TOPMOST, 0);
  EXPECT_TRUE(IsWindowEnabled(window));

  // The screen is in the 800 x 600 mode with 32-bit pixels.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), FrameWidth);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), FrameHeight);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  ReleaseDC(nullptr, screen);

  const FrameTargetView frame = LockFrame();
  EXPECT_FALSE(IsWindowEnabled(window));
  ASSERT_NE(frame.base, nullptr);
  ASSERT_GE(frame.pitch, FrameWidth * 4);
  std::printf("locked primary surface: pitch %d bytes\n", static_cast<int>(frame.pitch));
  // Every byte of the 600 rows of 800 pixels is writable and reads back.
  for (int r = 0; r < FrameHeight; ++r) {
    uint32_t* row = reinterpret_cast<uint32_t*>(frame.base + r * frame.pitch);
    for (int x = 0; x < FrameWidth; ++x) row[x] = static_cast<uint32_t>(r * FrameWidth + x) & 0xFFFFFFu;
  }
  bool same = true;
  for (int r = 0; r < FrameHeight && same; ++r) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(frame.base + r * frame.pitch);
    for (int x = 0; x < FrameWidth; ++x) same = same && row[x] == (static_cast<uint32_t>(r * FrameWidth + x) & 0xFFFFFFu);
  }
  EXPECT_TRUE(same);
  UnlockFrame();
  EXPECT_TRUE(IsWindowEnabled(window));

  CloseDisplay();
  EXPECT_TRUE(IsWindow(window)) << "the window must outlive the display";
  EXPECT_TRUE(IsIconic(window)) << "the window must be minimised";

  // The mode is given back with the display object.
  screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), FrameWidth);  // Xvfb's own mode is 800 x 600 too
  ReleaseDC(nullptr, screen);

  // WM_PAINT is answered without drawing, any other message goes to the
  // default procedure, WM_CLOSE destroys the window, and its destruction asks
  // for the thread to quit with code 0.
  EXPECT_NE(SendMessageA(window, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 13);  // "ORV Benchmark"
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  EXPECT_NE(SendMessageA(window, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(window));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
}

TEST(Win32LockedSurface, IsTheFrameOnlyWhereItHoldsEightHundredBySixHundredOf32Bits) {
  static uint32_t surface[768][1024];  // stands for the screen's memory
  struct Case {
    HRESULT lockResult;
    bool withMemory;
    DWORD width, height, bitsPerPixel;
    LONG pitch;
    bool isSurface;
    const char* what;
  };
  const Case cases[] = {
      {DD_OK, true, 800, 600, 32, 3200, true, "the program's own mode"},
      {DD_OK, true, 1024, 768, 32, 4096, true, "a larger screen, as left by a refused switch"},
      {DD_OK, true, 640, 480, 32, 2560, false, "a smaller screen"},
      {DD_OK, true, 800, 480, 32, 3200, false, "too few rows"},
      {DD_OK, true, 799, 600, 32, 3200, false, "one column too few"},
      {DD_OK, true, 800, 600, 16, 1600, false, "16-bit pixels"},
      {DD_OK, true, 1024, 768, 24, 3072, false, "24-bit pixels"},
      {DD_OK, true, 800, 600, 32, 3000, false, "a pitch narrower than a row of the frame"},
      {DDERR_SURFACELOST, true, 800, 600, 32, 3200, false, "a failed lock, whatever the record holds"},
      {DD_OK, false, 800, 600, 32, 3200, false, "no memory address"},
  };
  uint8_t* memoryFrame = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DDSURFACEDESC locked = {};
    locked.dwSize = sizeof locked;
    locked.dwWidth = c.width;
    locked.dwHeight = c.height;
    locked.lPitch = c.pitch;
    locked.lpSurface = c.withMemory ? surface : nullptr;
    locked.ddpfPixelFormat.dwSize = sizeof locked.ddpfPixelFormat;
    locked.ddpfPixelFormat.dwFlags = DDPF_RGB;
    locked.ddpfPixelFormat.dwRGBBitCount = c.bitsPerPixel;
    const FrameTargetView frame = FrameOfLockedSurface(c.lockResult, locked);
    if (c.isSurface) {
      EXPECT_EQ(frame.base, reinterpret_cast<uint8_t*>(surface));
      EXPECT_EQ(frame.pitch, c.pitch);
      continue;
    }
    // One frame in memory, outside the surface, of 800 rows' pitch.
    const uint8_t* surfaceStart = reinterpret_cast<uint8_t*>(surface);
    EXPECT_TRUE(frame.base < surfaceStart || frame.base >= surfaceStart + sizeof surface);
    EXPECT_EQ(frame.pitch, FrameWidth * 4);
    if (memoryFrame == nullptr) memoryFrame = frame.base;
    EXPECT_EQ(frame.base, memoryFrame);
  }
}

TEST(Win32DisplayOnASmallScreen, GivesTheWorkersAFrameInMemory) {
  OpenDisplay();
  HWND window = FindWindowA("ZELKWIN32", "ORV Benchmark");
  ASSERT_NE(window, nullptr);
  // The mode switch has failed: the screen keeps its 640 x 480.
  HDC screen = GetDC(nullptr);
  const int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(nullptr, screen);
  std::printf("screen after the mode switch: %d x %d\n", width, height);
  ASSERT_LT(width, FrameWidth) << "this test needs a screen smaller than the mode";

  const FrameTargetView frame = LockFrame();
  EXPECT_FALSE(IsWindowEnabled(window));
  ASSERT_NE(frame.base, nullptr);
  ASSERT_EQ(frame.pitch, FrameWidth * 4);
  // Every byte of the 600 rows of 800 pixels is writable and reads back, as
  // the workers need; on the 640 x 480 surface this would fault.
  for (int r = 0; r < FrameHeight; ++r) {
    uint32_t* row = reinterpret_cast<uint32_t*>(frame.base + r * frame.pitch);
    for (int x = 0; x < FrameWidth; ++x) row[x] = static_cast<uint32_t>(r * FrameWidth + x);
  }
  bool same = true;
  for (int r = 0; r < FrameHeight && same; ++r) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(frame.base + r * frame.pitch);
    for (int x = 0; x < FrameWidth; ++x) same = same && row[x] == static_cast<uint32_t>(r * FrameWidth + x);
  }
  EXPECT_TRUE(same);
  UnlockFrame();
  EXPECT_TRUE(IsWindowEnabled(window));
  CloseDisplay();
  EXPECT_TRUE(IsIconic(window));
}

// Where DirectDraw gives no display object or no primary surface, the workers
// get the frame in memory, as after a failed lock, and every step of the
// display still runs: input taken and given back, the window minimised.
TEST(Win32DisplayWithoutDirectDraw, GivesTheWorkersAFrameInMemory) {
  const struct {
    FailingCreation failing;
    const char* what;
  } cases[] = {
      {FailingCreation::DisplayObject, "DirectDrawCreate fails"},
      {FailingCreation::PrimarySurface, "CreateSurface fails"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Failing = c.failing;
    OpenDisplay();
    HWND window = FindWindowA("ZELKWIN32", "ORV Benchmark");
    ASSERT_NE(window, nullptr);
    const FrameTargetView frame = LockFrame();
    EXPECT_FALSE(IsWindowEnabled(window));
    ASSERT_NE(frame.base, nullptr);
    ASSERT_EQ(frame.pitch, FrameWidth * 4);
    EXPECT_TRUE(HoldsAWholeFrame(frame));
    UnlockFrame();
    EXPECT_TRUE(IsWindowEnabled(window));
    CloseDisplay();
    EXPECT_TRUE(IsIconic(window));
    // The next case finds its own window.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
  }
  Failing = FailingCreation::None;
}

}  // namespace
}  // namespace orv
