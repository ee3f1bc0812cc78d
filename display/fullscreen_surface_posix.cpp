// The screen on POSIX, through SDL2 and its X11 video driver.
//
// Provides: a borderless window "ORV Benchmark" at the display's top-left
// corner covering the whole display, switched to a real 800 x 600 mode where
// the display lists one; the window's own surface memory as FrameTarget, with
// the 800 x 600 frame centred in it and the rest black; a presenter thread
// that puts the frame on the screen about 60 times a second while the surface
// is locked, since X shows nothing that is not pushed to it.
//
// Cannot: own the screen exclusively as a DirectDraw primary surface does,
// nor disable the window the way a Win32 window is disabled; input is kept
// away by having SDL ignore every input event from LockFrame to UnlockFrame
// and dropping whatever arrived meanwhile.
//
// Without a display (the X11 driver cannot start) the workers write into a
// static 800 x 600 frame in memory and nothing is shown.
#include "display/fullscreen_surface.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/frame_target.h"
#include "core/scenes.h"

namespace orv {
namespace {

constexpr char WindowTitle[] = "ORV Benchmark";
constexpr auto PresentInterval = std::chrono::microseconds(16667);  // about 60 frames a second

// Input of every kind the window could receive during the run.
constexpr uint32_t InputEvents[] = {
    SDL_KEYDOWN,         SDL_KEYUP,          SDL_TEXTEDITING,    SDL_TEXTINPUT,
    SDL_MOUSEMOTION,     SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
    SDL_FINGERDOWN,      SDL_FINGERUP,       SDL_FINGERMOTION,
};

// Where no display can be had, or the window's surface is not 32-bit
// 0x00RRGGBB of at least 800 x 600, the workers write here.
alignas(64) uint32_t StaticFrame[FrameHeight][FrameWidth];

struct DisplayState {
  bool video;                // the X11 driver started
  SDL_Window* window;
  SDL_Surface* surface;      // the window's surface
  SDL_Surface* staticFrame;  // StaticFrame as an SDL surface, when it is converted onto the window's
  SDL_Rect frameRect;        // the centred 800 x 600 area of the window surface
  FrameTargetView frame;     // what the workers write: the window surface or StaticFrame
  std::thread presenter;
  std::mutex stopGuard;
  std::condition_variable stopSignal;
  bool stop;
};

DisplayState Display;

void UseStaticFrame() {
  Display.frame = FrameTargetView{reinterpret_cast<uint8_t*>(StaticFrame), FrameWidth * 4};
}

// Puts the frame area on the screen: the window surface's rectangle, after
// converting the static frame onto it where the workers write there.
void PresentFrame() {
  if (Display.staticFrame != nullptr) {
    SDL_Rect target = Display.frameRect;
    SDL_BlitSurface(Display.staticFrame, nullptr, Display.surface, &target);
  }
  SDL_UpdateWindowSurfaceRects(Display.window, &Display.frameRect, 1);
}

void PresenterLoop() {
  std::unique_lock<std::mutex> lock(Display.stopGuard);
  auto next = std::chrono::steady_clock::now();
  while (!Display.stop) {
    lock.unlock();
    PresentFrame();
    lock.lock();
    next += PresentInterval;
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;  // a late frame is not made up for
    Display.stopSignal.wait_until(lock, next, [] { return Display.stop; });
  }
}

// The display's 800 x 600 mode, where it lists one that is not already the
// desktop's; SDL lists the modes best first.
bool FindFrameMode(SDL_DisplayMode* mode) {
  SDL_DisplayMode desktop{};
  SDL_GetDesktopDisplayMode(0, &desktop);
  if (desktop.w == FrameWidth && desktop.h == FrameHeight) return false;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode candidate{};
    if (SDL_GetDisplayMode(0, i, &candidate) != 0) continue;
    if (candidate.w == FrameWidth && candidate.h == FrameHeight) {
      *mode = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

void OpenDisplay() {
  // A plain window surface rather than one backed by OpenGL; the X11 driver
  // by name, so that without a display SDL fails instead of picking the
  // offscreen driver; no "not responding" from a window manager while the
  // main thread is blocked in the run. Set over anything in the environment.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_NET_WM_PING, "0", SDL_HINT_OVERRIDE);

  Display.video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!Display.video) {
    UseStaticFrame();
    return;
  }

  SDL_Rect bounds{};
  SDL_GetDisplayBounds(0, &bounds);
  SDL_DisplayMode mode{};
  if (FindFrameMode(&mode)) {
    // A real 800 x 600 mode: the window takes it in full screen.
    Display.window = SDL_CreateWindow(WindowTitle, bounds.x, bounds.y, FrameWidth, FrameHeight, SDL_WINDOW_BORDERLESS);
    SDL_SetWindowDisplayMode(Display.window, &mode);
    SDL_SetWindowFullscreen(Display.window, SDL_WINDOW_FULLSCREEN);
  } else {
    // The desktop's own mode: a borderless window over all of it.
    Display.window = SDL_CreateWindow(WindowTitle, bounds.x, bounds.y, bounds.w, bounds.h,
                                      SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  if (Display.window == nullptr) {
    Display.video = false;
    UseStaticFrame();
    return;
  }
  SDL_PumpEvents();  // let the window take its final size before its surface is made

  Display.surface = SDL_GetWindowSurface(Display.window);
  if (Display.surface == nullptr) {
    Display.video = false;
    UseStaticFrame();
    return;
  }
  SDL_FillRect(Display.surface, nullptr, 0);
  Display.frameRect = SDL_Rect{(Display.surface->w - FrameWidth) / 2, (Display.surface->h - FrameHeight) / 2,
                               FrameWidth, FrameHeight};

  const bool direct = Display.surface->format->format == SDL_PIXELFORMAT_RGB888 &&
                      Display.surface->w >= FrameWidth && Display.surface->h >= FrameHeight;
  if (direct) {
    Display.frame = FrameTargetView{static_cast<uint8_t*>(Display.surface->pixels) +
                                      Display.frameRect.y * Display.surface->pitch + Display.frameRect.x * 4,
                                  Display.surface->pitch};
  } else {
    // Another pixel format or a smaller screen: the workers write the static
    // frame and the presenter converts it onto the window's surface.
    UseStaticFrame();
    Display.staticFrame = SDL_CreateRGBSurfaceWithFormatFrom(StaticFrame, FrameWidth, FrameHeight, 32,
                                                             FrameWidth * 4, SDL_PIXELFORMAT_RGB888);
  }
  SDL_UpdateWindowSurface(Display.window);
}

FrameTargetView LockFrame() {
  if (!Display.video) return Display.frame;
  SDL_StopTextInput();
  for (uint32_t type : InputEvents) SDL_EventState(type, SDL_IGNORE);
  SDL_PumpEvents();

  // From here until UnlockFrame only the presenter calls SDL.
  Display.stop = false;
  Display.presenter = std::thread(PresenterLoop);
  return Display.frame;
}

void UnlockFrame() {
  if (!Display.video) return;
  {
    std::lock_guard<std::mutex> lock(Display.stopGuard);
    Display.stop = true;
  }
  Display.stopSignal.notify_one();
  Display.presenter.join();

  PresentFrame();  // the last scene as it was left
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // nothing of the run reaches the program
  for (uint32_t type : InputEvents) SDL_EventState(type, SDL_ENABLE);
}

void CloseDisplay() {
  if (!Display.video) return;
  SDL_SetWindowFullscreen(Display.window, 0);
  SDL_MinimizeWindow(Display.window);
  SDL_PumpEvents();
}

}  // namespace orv
