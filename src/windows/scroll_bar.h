#pragma once
// Where the thumb of the scroll bar between the windows sits.

#include <cstdint>

namespace crv::windows {

inline constexpr int kScrollTrackCells = 18;

// The track cell (1-18, top to bottom) of the thumb for a listing whose last
// index is `last_index` (at least 20) with the cursor on `cursor_index`.
inline int scroll_thumb(uint16_t last_index, uint16_t cursor_index) {
  const uint32_t n = last_index;
  const uint32_t q = n / kScrollTrackCells;
  const uint32_t r = n - kScrollTrackCells * q;
  const uint32_t step10 = 10 * q + (10 * r) / kScrollTrackCells;  // entries per cell, in tenths
  const uint32_t thumb = (10u * cursor_index) / step10 + 1;
  return thumb > kScrollTrackCells ? kScrollTrackCells : static_cast<int>(thumb);
}

}  // namespace crv::windows
