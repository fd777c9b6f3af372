#pragma once
// The position indicator in the viewer's right frame column: an up arrow, a
// track with one thumb cell and a down arrow, the thumb placed by the file
// position in the middle of the screen.

#include <cstdint>

namespace crv::viewer {

inline constexpr uint8_t kIndicatorUpArrow = 0x18;
inline constexpr uint8_t kIndicatorDownArrow = 0x19;
inline constexpr uint8_t kIndicatorThumb = 0xDB;
inline constexpr uint8_t kIndicatorTrack = 0xB0;

// The track cell (1 to `cells`, top to bottom) of the thumb for position P
// of a total T (at least `cells` + 2): the track's cells stand for T / cells
// bytes each, counted in tenths. 64-bit, so that files of more than 400 MB
// still place the thumb right.
constexpr int indicator_thumb(uint64_t total, uint64_t position, int cells) {
  const auto c = static_cast<uint64_t>(cells);
  const uint64_t q = total / c;
  const uint64_t r = total - c * q;
  const uint64_t step10 = 10 * q + (10 * r) / c;
  const uint64_t thumb = (10 * position) / step10 + 1;
  return thumb > c ? cells : static_cast<int>(thumb);
}

}  // namespace crv::viewer
