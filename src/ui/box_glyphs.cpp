/*
 * Translates box characters to sets of arm bits and back through one table, so that two glyphs can
 * be joined by OR-ing their bits and looking the union up again.
 */
#include "ui/box_glyphs.h"

#include <array>

namespace crv::ui {
namespace {

struct GlyphArms {
  uint8_t glyph;
  uint8_t arms;
};

// Each set of two or more arms appears exactly once, so both lookups have a single answer and the
// union of two listed glyphs is always listed too.
constexpr std::array<GlyphArms, 11> kGlyphArms{{
    {0xC9, kArmRight | kArmDown},                      // top-left
    {0xCD, kArmLeft | kArmRight},                      // horizontal
    {0xBB, kArmLeft | kArmDown},                       // top-right
    {0xBA, kArmUp | kArmDown},                         // vertical
    {0xBC, kArmUp | kArmLeft},                         // bottom-right
    {0xC8, kArmUp | kArmRight},                        // bottom-left
    {0xCC, kArmUp | kArmDown | kArmRight},             // left tee
    {0xB9, kArmUp | kArmDown | kArmLeft},              // right tee
    {0xCB, kArmLeft | kArmRight | kArmDown},           // top tee
    {0xCA, kArmLeft | kArmRight | kArmUp},             // bottom tee
    {0xCE, kArmUp | kArmDown | kArmLeft | kArmRight},  // cross
}};

}  // namespace

uint8_t box_arms(uint8_t ch) {
  for (const GlyphArms& g : kGlyphArms)
    if (g.glyph == ch) return g.arms;
  return 0;
}

uint8_t box_glyph(uint8_t arms) {
  for (const GlyphArms& g : kGlyphArms)
    if (g.arms == arms) return g.glyph;
  return 0;
}

uint8_t join_box_glyph(uint8_t old_ch, uint8_t glyph) {
  const uint8_t old_arms = box_arms(old_ch);
  const uint8_t new_arms = box_arms(glyph);
  if (old_arms == 0 || new_arms == 0 || old_ch == glyph) return glyph;
  // A horizontal 0xCD over a vertical 0xBA: 12 | 3 is 15, which is the cross 0xCE.
  const uint8_t joined = box_glyph(static_cast<uint8_t>(old_arms | new_arms));
  return joined != 0 ? joined : glyph;
}

}  // namespace crv::ui
