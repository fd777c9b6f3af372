#pragma once
// The colours the Options screen offers, and how Right and Left step through
// them: LoLight and BackGnd never name the same colour number; the HiLight
// colours are the bright ones and never equal a background.

#include <array>
#include <cstdint>
#include <span>

namespace crv::options {

inline constexpr std::array<uint8_t, 8> kHiLightColours{0x08, 0x09, 0x0A, 0x0B,
                                                        0x0C, 0x0D, 0x0E, 0x0F};
inline constexpr std::array<uint8_t, 8> kLoLightColours{0x00, 0x01, 0x02, 0x03,
                                                        0x04, 0x05, 0x06, 0x07};
inline constexpr std::array<uint8_t, 7> kBackGndColours{0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60};

// Positions in the three tables; not persisted.
struct ColourIndexes {
  int hilight = 7;
  int lolight = 7;
  int background = 0;
  friend bool operator==(const ColourIndexes&, const ColourIndexes&) = default;
};

// The position of `value` in `table`, searched from 0; 0 when it is not there.
constexpr int colour_index(std::span<const uint8_t> table, uint8_t value) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == value) return static_cast<int>(i);
  }
  return 0;
}

// One step (+1 or -1) through `count` positions, wrapping, passing over
// `skip` (-1 for none).
constexpr int step_colour(int index, int direction, int count, int skip) {
  for (int tries = 0; tries < count; ++tries) {
    index = (index + direction + count) % count;
    if (index != skip) break;
  }
  return index;
}

constexpr int step_lolight(const ColourIndexes& c, int direction) {
  return step_colour(c.lolight, direction, static_cast<int>(kLoLightColours.size()), c.background);
}
constexpr int step_hilight(const ColourIndexes& c, int direction) {
  return step_colour(c.hilight, direction, static_cast<int>(kHiLightColours.size()), -1);
}
constexpr int step_background(const ColourIndexes& c, int direction) {
  return step_colour(c.background, direction, static_cast<int>(kBackGndColours.size()), c.lolight);
}

}  // namespace crv::options
