// Windows: WaitOnAddress and WakeByAddressAll (Windows 8 and later), on the
// word inside the atomic, which holds nothing else.
#include "cli/host/word_wait.h"

#include <windows.h>

namespace orv::cli {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<int32_t>) == 4 && std::atomic<int32_t>::is_always_lock_free);

template <typename Word>
void Wait(const std::atomic<Word>& word, Word old) {
  if (word.load(std::memory_order_acquire) != old) return;
  WaitOnAddress(const_cast<std::atomic<Word>*>(&word), &old, sizeof old, INFINITE);
}

}  // namespace

void WaitWhileEqual(const std::atomic<uint32_t>& word, uint32_t old) { Wait(word, old); }
void WaitWhileEqual(const std::atomic<int32_t>& word, int32_t old) { Wait(word, old); }
void WakeAll(std::atomic<uint32_t>& word) { WakeByAddressAll(&word); }
void WakeAll(std::atomic<int32_t>& word) { WakeByAddressAll(&word); }

}  // namespace orv::cli
