// Loaded into a program with LD_PRELOAD, it stands in for pthread_create and
// refuses every new thread with EAGAIN, as the system does when a process may
// have no more threads. The on-screen test runs a program with it to see the
// program through a run with no thread but its main one.
#include <cerrno>

// pthread.h is not included: its declaration is noexcept and this one is not,
// which the compiler refuses, while the two agree in what the call passes.
extern "C" int pthread_create(void* /*thread*/, const void* /*attributes*/, void* (* /*body*/)(void*),
                              void* /*argument*/) {
  return EAGAIN;
}
