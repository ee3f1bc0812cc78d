// Linux: std::atomic's own wait and notify, a futex each.
#include "cli/host/word_wait.h"

namespace orv::cli {

void WaitWhileEqual(const std::atomic<uint32_t>& word, uint32_t old) { word.wait(old, std::memory_order_acquire); }
void WaitWhileEqual(const std::atomic<int32_t>& word, int32_t old) { word.wait(old, std::memory_order_acquire); }
void WakeAll(std::atomic<uint32_t>& word) { word.notify_all(); }
void WakeAll(std::atomic<int32_t>& word) { word.notify_all(); }

}  // namespace orv::cli
