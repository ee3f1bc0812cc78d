// The window and the full-screen surface the workers write into. All of it
// runs on the main thread, in this order: OpenDisplay, LockFrame, the timed
// run, UnlockFrame, CloseDisplay.
#pragma once

#include "core/frame_target.h"

namespace orv {

// Creates the window and takes the screen in the 800 x 600 x 32 mode.
void OpenDisplay();

// Keeps input away from the program and locks the screen's memory; returns
// the frame the workers write, valid until UnlockFrame: the screen's memory,
// or a frame in memory where the screen cannot hold 800 x 600 pixels of 32
// bits.
FrameTargetView LockFrame();

// Gives input back and unlocks the screen's memory.
void UnlockFrame();

// Releases the screen and minimises the window, which stays until the exit.
void CloseDisplay();

}  // namespace orv
