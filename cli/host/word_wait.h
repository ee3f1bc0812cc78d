// A thread that sleeps until an atomic 32-bit word changes, and the wake of
// every thread sleeping on one: std::atomic's wait and notify_all on Linux,
// where they are the kernel's futexes; on Windows WaitOnAddress and
// WakeByAddressAll, because the C++ library's own wait there (mingw-w64's
// libstdc++ 12, without a futex) can sleep through the notify that follows
// the change and never wake.
#pragma once

#include <atomic>
#include <cstdint>

namespace orv::cli {

// Returns once `word` may no longer hold `old` (at once where it does not);
// it may also return while it still does: the caller loads and tests again.
void WaitWhileEqual(const std::atomic<uint32_t>& word, uint32_t old);
void WaitWhileEqual(const std::atomic<int32_t>& word, int32_t old);

// Wakes every thread waiting on `word`.
void WakeAll(std::atomic<uint32_t>& word);
void WakeAll(std::atomic<int32_t>& word);

}  // namespace orv::cli
