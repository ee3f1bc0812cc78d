// The one call of the POSIX threads that creates a thread. It has a file of
// its own, thread_creation_posix.cpp, so that a test can link a creation that
// fails in its place.
#pragma once

#include <pthread.h>

namespace orv {

// pthread_create, with its result.
int CreateWorkerThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                       void* parameter);

}  // namespace orv
