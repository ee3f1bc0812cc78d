/*
 * Hands its arguments unchanged to pthread_create.
 */
#include "platform/thread_creation_posix.h"

namespace orv {

int CreateWorkerThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                       void* parameter) {
  // Nonzero is an error number and leaves *thread undefined.
  return pthread_create(thread, attributes, start, parameter);
}

}  // namespace orv
