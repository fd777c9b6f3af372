#pragma once
// The frame clock's entry point for code that waits or loops for long: the
// link's waits call frame() between slices of at most kFrameSliceUs, so that
// whatever changed on the text screen reaches the terminal while the program
// waits on the other computer. The shell implements it on the console; it
// costs a clock read when nothing is due.

#include <algorithm>
#include <cstdint>

namespace crv::platform {

// The longest stretch a wait blocks without looking at the screen.
inline constexpr uint32_t kFrameSliceUs = 20000;

class FrameHook {
 public:
  virtual ~FrameHook() = default;
  virtual void frame() = 0;
};

// The next slice of a wait that has `left_us` to go.
constexpr uint32_t frame_slice_us(uint64_t left_us) {
  return static_cast<uint32_t>(std::min<uint64_t>(left_us, kFrameSliceUs));
}

}  // namespace crv::platform
