// Loaded into a program with LD_PRELOAD, it lets the program have at most
// ORVMARK_THREADS_ALLOWED threads of its own running at once (none when
// unset) and refuses pthread_create beyond them with EAGAIN, as the system
// does when a process may have no more threads.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Counted with the compiler's atomic built-ins: <atomic> brings in pthread.h.
int Running = 0;

struct Start {
  void* (*body)(void*);
  void* argument;
};

void* RunAndCount(void* start) {
  const Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  void* const result = s.body(s.argument);
  __atomic_fetch_sub(&Running, 1, __ATOMIC_RELAXED);
  return result;
}

}  // namespace

// pthread.h is not included: its declaration is noexcept and this one is not,
// which the compiler refuses, while the two agree in what the call passes.
extern "C" int pthread_create(void* thread, const void* attributes, void* (*body)(void*), void* argument) {
  const char* allowed = std::getenv("ORVMARK_THREADS_ALLOWED");
  if (__atomic_fetch_add(&Running, 1, __ATOMIC_RELAXED) >= (allowed ? std::atoi(allowed) : 0)) {
    __atomic_fetch_sub(&Running, 1, __ATOMIC_RELAXED);
    return EAGAIN;
  }
  using Create = int (*)(void*, const void*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  const int created = next(thread, attributes, RunAndCount, new Start{body, argument});
  if (created != 0) __atomic_fetch_sub(&Running, 1, __ATOMIC_RELAXED);
  return created;
}
