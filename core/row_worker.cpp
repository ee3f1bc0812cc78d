#include "core/row_worker.h"

namespace orv {

int32_t SceneIndex = 0;
std::atomic<int32_t> RowCounter{0};
std::atomic<uint32_t> PassTotal{0};
FrameTargetView FrameTarget = {nullptr, 0};

}  // namespace orv
