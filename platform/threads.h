// Worker threads for the benchmark: created so that they cannot run yet,
// bound to a logical processor, released, and waited for as a group.
#pragma once

#include <cstdint>

namespace orv {

using ThreadBody = void (*)(int32_t argument);

// An opaque handle; its meaning belongs to the operating system's file.
struct ThreadHandle {
  intptr_t value;
};

// Creates a thread that will run body(argument) but does not start it yet.
ThreadHandle CreateSuspendedThread(ThreadBody body, int32_t argument);

// Binds a thread not yet resumed to one logical processor; a processor the
// machine does not have leaves the thread on any processor, silently.
void BindThreadToProcessor(ThreadHandle thread, int processor);

// Lets a created thread run.
void ResumeCreatedThread(ThreadHandle thread);

// Runs on the calling thread the body of every resumed thread that could not
// be started (the others run meanwhile), then returns once every one of the
// resumed threads has ended.
void WaitForThreads(const ThreadHandle* threads, int count);

// Releases what the handle holds; the thread must have ended.
void CloseThread(ThreadHandle thread);

}  // namespace orv
