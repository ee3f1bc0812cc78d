// The frame the workers write into, as they see it.
#pragma once

#include <cstdint>

namespace orv {

// The address of the frame's top-left pixel and the signed distance in bytes
// from one row to the next (negative for rows stacked upwards). Pixels are
// 32-bit 0x00RRGGBB; the image starts MarginBytes into each row.
struct FrameTargetView {
  uint8_t* base;
  int32_t pitch;
};

}  // namespace orv
