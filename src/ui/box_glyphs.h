#pragma once
// The eleven double-line glyphs as sets of arms, and how a new glyph joins
// with the one already in a cell.

#include <cstdint>

namespace crv::ui {

enum BoxArm : uint8_t { kArmUp = 1, kArmDown = 2, kArmLeft = 4, kArmRight = 8 };

// The arms of a double-line glyph; 0 for any other character.
uint8_t box_arms(uint8_t ch);
// The double-line glyph with exactly these arms; 0 when there is none.
uint8_t box_glyph(uint8_t arms);
// What a cell holding `old_ch` shows after `glyph` is drawn into it: the glyph
// itself over a blank, a non-box character or the same glyph; otherwise the
// glyph with the union of both glyphs' arms.
uint8_t join_box_glyph(uint8_t old_ch, uint8_t glyph);

}  // namespace crv::ui
