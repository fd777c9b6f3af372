#include "platform/terminal_colours.h"

#include <array>

namespace crv::platform {
namespace {

// DOS orders the colour bits blue, green, red; terminals red, green, blue.
constexpr std::array<int, 8> kDosToTerminal = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kDefaultCombination = 7;  // light grey (7) on black (0)

int foregrounds(ColourDepth depth) { return depth == ColourDepth::kSixteen ? 16 : 8; }

// Combination bg * N + fg, with the default combination and black on black
// swapping places so that the default lands on pair 0.
int swap_default(int n) { return n == kDefaultCombination ? 0 : n == 0 ? kDefaultCombination : n; }

}  // namespace

int terminal_colour(uint8_t dos_colour) {
  return kDosToTerminal[dos_colour & 7] + ((dos_colour & 8) ? 8 : 0);
}

int colour_pair_count(ColourDepth depth) {
  return depth == ColourDepth::kMono ? 1 : foregrounds(depth) * 8;
}

int colour_pair(uint8_t fg, uint8_t bg, ColourDepth depth) {
  if (depth == ColourDepth::kMono) return 0;
  const int n = foregrounds(depth);
  return swap_default((bg & 7) * n + (fg & (n - 1)));
}

PairColours pair_colours(int pair, ColourDepth depth) {
  if (depth == ColourDepth::kMono) return {7, 0};
  const int n = foregrounds(depth);
  const int combination = swap_default(pair);
  return {terminal_colour(static_cast<uint8_t>(combination % n)),
          terminal_colour(static_cast<uint8_t>(combination / n))};
}

CellStyle cell_style(uint8_t attr, ColourDepth depth) {
  const uint8_t fg = attr & 0x0F;
  const uint8_t bg = (attr >> 4) & 0x07;
  CellStyle s;
  if (depth == ColourDepth::kMono) {
    // The monochrome adapter: 0x70 is reverse video, foreground 1 is
    // underlined, the intensity bit is bright, black on black shows nothing.
    if (bg == 7 && (fg & 7) == 0)
      s.reverse = true;
    else if ((fg & 7) == 0 && bg == 0)
      s.blank = true;
    else if ((fg & 7) == 1 && bg == 0)
      s.underline = true;
    s.bold = (fg & 8) != 0 && !s.blank;
    return s;
  }
  s.pair = colour_pair(fg, bg, depth);
  s.bold = depth == ColourDepth::kEight && (fg & 8) != 0;
  return s;
}

}  // namespace crv::platform
